// The interface's language files and the three places that choose one: the
// login handler, the language setting of the system page and the control
// daemon at start. Each knows its own rows and copies with its own command;
// any other code reads as its fallback row.
#pragma once
#include <string>

namespace base {

// How a chooser installs a row's file over the active /webs/static/js/lang.js.
enum class LanguageCopy : unsigned char {
    kNone,   // the chooser has no such row: the code reads as its fallback
    kPlain,  // "cp"
    kForce,  // "cp -f"
};

enum class LanguageChooser { kLogin, kSetting, kStart };

// The row a chooser takes and the command that installs its file.
struct LanguageChoice {
    int code;  // stored as langType by the handlers
    std::string command;
};

LanguageChoice choose_language(LanguageChooser chooser, int code);

}  // namespace base
