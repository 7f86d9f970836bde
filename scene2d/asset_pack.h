// Line and field splitting shared by the readers of the packed data maps.
#pragma once

#include <string>
#include <vector>

// The lines of a map text: carriage returns removed, split at line feeds; the
// text after the last line feed is not a line (a map must end with one).
std::vector<std::string> bb_asset_MapLines(std::string map);
// The fields of one map line, split at ",".
std::vector<std::string> bb_asset_Fields(const std::string& line);
