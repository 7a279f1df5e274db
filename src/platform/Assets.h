#pragma once
// Where asset files (animator controllers, rigs, ...) are read from. The app
// sets the root from its command line; tests point it at their own folder.
#include <string>
#include <string_view>

namespace th::Assets {

// Always absolute: "assets" in the working directory until SetRoot is called;
// SetRoot makes a relative directory absolute.
const std::string& Root();
void SetRoot(const std::string& directory);
// An absolute path is returned as given; a relative one is joined to Root().
std::string Path(std::string_view relative);

}  // namespace th::Assets
