// moltrevanic-host: loads a plug-in and prints what a host sees of it.
#include <cstdio>
#include <cstring>
#include <string>

#include "PluginHost.h"

namespace {

std::string FourChars(VstInt32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

void PrintProperties(mhost::Host& host) {
  AEffect* e = host.Effect();
  std::printf("effect      %s by %s (product %s), vendor version %ld\n", host.Text(effGetEffectName).c_str(),
              host.Text(effGetVendorString).c_str(), host.Text(effGetProductString).c_str(),
              static_cast<long>(host.Dispatch(effGetVendorVersion)));
  std::printf("unique id   '%s'  version %d  flags %d  category %ld  VST %ld\n", FourChars(e->uniqueID).c_str(),
              e->version, e->flags, static_cast<long>(host.Dispatch(effGetPlugCategory)),
              static_cast<long>(host.Dispatch(effGetVstVersion)));
  std::printf("pins        %d in, %d out\n", e->numInputs, e->numOutputs);
  std::printf("programs    %d (current %ld: %s)\n", e->numPrograms, static_cast<long>(host.Dispatch(effGetProgram)),
              host.Text(effGetProgramName).c_str());
  std::printf("parameters  %d\n", e->numParams);
  for (VstInt32 i = 0; i < e->numParams; ++i)
    std::printf("  %2d  %-26s %s %s\n", i, host.Text(effGetParamName, i).c_str(),
                host.Text(effGetParamDisplay, i).c_str(), host.Text(effGetParamLabel, i).c_str());
}

int Usage() {
  std::fprintf(stderr, "usage: moltrevanic-host PLUGIN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  mhost::Host host(argv[1]);
  if (!host.Loaded()) {
    std::fprintf(stderr, "moltrevanic-host: %s\n", host.LoadError().c_str());
    return 1;
  }
  if (!host.Create()) {
    std::fprintf(stderr, "moltrevanic-host: the plug-in created no effect\n");
    return 1;
  }
  PrintProperties(host);
  host.Close();
  return 0;
}
