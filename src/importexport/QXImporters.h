#pragma once

// Fills the importer registry with every importer class and type, once; later calls do nothing.
void registerImporters();
