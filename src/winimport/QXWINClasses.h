#pragma once

// Makes the Windows-edition classes (and the file reference) known to the object managers by name; done
// once, when the Windows-document factory is first asked for.
void registerWindowsEditionClasses();
