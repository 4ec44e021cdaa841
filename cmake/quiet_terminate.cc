// Linked into every program and library when the C++ runtime is linked in
// statically: the runtime's own terminate handler prints the demangled type of
// an escaping exception and brings the whole demangler (tens of kB) into each
// file. Nothing escapes by design (the C interfaces and the programs' main
// catch everything), so ending the process is all that is left to do.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
