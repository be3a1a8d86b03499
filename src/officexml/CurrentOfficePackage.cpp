/*
 * Defines the shared import and export state and hands out shape ids by pre-increment.
 */
#include "officexml/CurrentOfficePackage.h"

#include "officexml/HSOfficePackage.h"

std::shared_ptr<HSOfficePackage> CurrentOfficePackage;
std::shared_ptr<HSOfficePackagePart> CurrentOfficePackagePart;
int32_t ShapeIndex = 100;
bool QXExported = false;

uint32_t nextShapeId() {
    return uint32_t(++ShapeIndex);
}
