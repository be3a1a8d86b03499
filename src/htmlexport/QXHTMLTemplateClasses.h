#pragma once

// Registers every class of the site templates by name (the definitions and their rendering classes) with
// the persistent-object managers; once per process, safe to call again.
void registerHTMLTemplateClasses();
