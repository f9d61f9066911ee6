// Linked only into a library that carries its own copy of the C++ runtime. That copy takes
// its emergency exception buffer (about 70 KB) from the heap when the library is loaded
// and never gives it back, so every unload would leave it behind: hosts load and unload a
// plug-in while scanning, some of them again and again. The buffer goes with the library.
// By the time a host unloads the library it has closed every effect, so no exception can
// be in flight in this copy of the runtime.
namespace __gnu_cxx {
void __freeres();  // the runtime's own release, declared by none of its headers
}

namespace {

struct ReleaseAtUnload {
  ~ReleaseAtUnload() { __gnu_cxx::__freeres(); }
};

const ReleaseAtUnload gReleaseAtUnload;

}  // namespace
