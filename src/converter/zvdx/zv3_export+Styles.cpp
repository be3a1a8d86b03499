#include "converter/zvdx/zv3_export.h"

#include "converter/qx_style.h"
#include "converter/zvdx/zv3_node.h"

void zv3_export::exportStyleToStyle(qx_style&, zv3_node&) {}
void zv3_export::exportStyles() {}
void zv3_export::exportLayoutToLayout(cl_string, cl_string) {}
void zv3_export::exportUserSettings() {}
void zv3_export::exportBaseStyle() {}
