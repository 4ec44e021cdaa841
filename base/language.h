// The interface's language files and the three places that choose one: the
// login handler, the language setting of the system page and the control
// daemon at start. Each knows its own rows and copies with its own command;
// any other code reads as its fallback row.
#pragma once
#include <string>

namespace base {

enum class LanguageChooser { kLogin, kSetting, kStart };

// The row a chooser takes and the command that installs its file.
struct LanguageChoice {
    int code;  // stored as langType by the handlers
    std::string command;
};

LanguageChoice choose_language(LanguageChooser chooser, int code);

}  // namespace base
