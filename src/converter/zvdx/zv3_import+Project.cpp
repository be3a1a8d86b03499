#include "converter/zvdx/zv3_import.h"

#include "converter/MMDocument.h"
#include "converter/qx_branch.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/zv3_branch.h"

CLCalendar* zv3_import::documentCalendar() {
    return nullptr;
}

void zv3_import::importTask(zv3_branch&, qx_branch&) {}

void zv3_import::importDates(zv3_branch&, qx_branch&) {}

void zv3_import::importTaskResources() {}

void zv3_import::importProject() {}
