#pragma once

#include <cstdint>
#include <memory>

class HSOfficePackage;
class HSOfficePackagePart;

// Process-wide state of the Office importers and exporters, which serve one import or export at a time
// on one thread: the package being read or built, the slide being filled, and the shape id counter
// (100 at start, so the first id handed out is 101; never reset).
extern std::shared_ptr<HSOfficePackage> CurrentOfficePackage;
extern std::shared_ptr<HSOfficePackagePart> CurrentOfficePackagePart;
extern int32_t ShapeIndex;
uint32_t nextShapeId();
// Set when a presentation being imported carries this system's bullet-list shape.
extern bool QXExported;
