#pragma once

#include "platform/text/AttributedString.h"

#include <vector>

// The attachment of every attachment run, in text order; a run is a stretch sharing one attachment object.
std::vector<platform::AttachmentRef> attachments(const platform::AttributedString& text);
