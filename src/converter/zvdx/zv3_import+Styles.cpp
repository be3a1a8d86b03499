#include "converter/zvdx/zv3_import.h"

#include "converter/qx_style.h"
#include "converter/zvdx/zv3_node.h"

void zv3_import::importStyleToStyle(zv3_node&, qx_style&) {}
void zv3_import::importStyles() {}
void zv3_import::importLayoutToLayout(cl_string, cl_string) {}
void zv3_import::importUserSettings() {}
void zv3_import::importBaseStyle() {}
