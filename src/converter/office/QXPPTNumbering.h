#pragma once

#include "converter/qx_branch.h"

class CLString;
class MMDocument;

// Branch numbering labels of the PowerPoint converter ("2.1.iii."): the pattern holds one digit code per
// level below the document's numbering start level; a final "0" stops numbering below the other codes.
CLString* _numbering(MMDocument* document, const char* pattern, qx_branch branch);
// Roman numeral of n with the letters for one, five and ten ("ivx" or "IVX"); the same case is used for
// fifty, a hundred, five hundred and a thousand (l, c, d, m). Empty for n < 1.
void _fmt_i(char* buffer, int n, const char* letters);
// Letters in bijective base 26 from n = 0 ("a" ... "z", "aa"); letters holds the first and last letter.
void _fmt_a(char* buffer, int n, const char* letters);
// The numbering text of a branch, or null when the document has no numbering scheme.
CLString* branchNumberingString(MMDocument* document, qx_branch branch);
