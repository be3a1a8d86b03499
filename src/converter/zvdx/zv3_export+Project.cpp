#include "converter/zvdx/zv3_export.h"

#include "converter/MMDocument.h"
#include "converter/qx_branch.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/zv3_branch.h"

void zv3_export::setDocumentCalendar(CLCalendar*) {}

void zv3_export::exportTask(qx_branch&, zv3_branch&) {}

void zv3_export::exportBranchDates(qx_branch&, zv3_branch&) {}

void zv3_export::exportTaskResources() {}

void zv3_export::exportProject() {}
