/*
 * Recognises a CODE V grid by "grd", in any letter case and at any place in the parameter line,
 * which follows the comment lines and one title line.
 */
#include "dodivizod/storage/CodeV/CodeVDataFiler.h"

#include <algorithm>

namespace Vosk::Dodivizod::Storage::CodeV {

bool CodeVDataFiler::Recognises(TextReader& start) const {
    while (start.Lookahead().starts_with(commentMark)) start.SkipLine();
    start.SkipLine();  // The title.
    std::string parameters = start.RequireLine(ParameterLine::longest);
    std::ranges::transform(parameters, parameters.begin(), ToLowerAscii);
    return parameters.find("grd") != std::string::npos;
}

}  // namespace Vosk::Dodivizod::Storage::CodeV
