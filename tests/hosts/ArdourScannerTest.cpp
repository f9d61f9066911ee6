// Ardour's VST 2 scanner loads the built plug-in with no display, as Ardour does before it
// lists a plug-in, and the test reads what the scanner saved in Ardour's cache.
#include <regex>
#include <string>

#include "ArdourFixture.h"

namespace {

using namespace ardourtest;

std::string Attribute(const std::string& xml, const std::string& name) {
  std::smatch match;
  if (std::regex_search(xml, match, std::regex("\\s" + name + "=\"([^\"]*)\""))) return match[1];
  return "(missing)";
}

std::string FourCharacterCode(const char* code) {
  unsigned long id = 0;
  for (int i = 0; i < 4; ++i) id = id << 8 | static_cast<unsigned char>(code[i]);
  return std::to_string(id);
}

class ArdourScannerTest : public ArdourTest {};

TEST_F(ArdourScannerTest, FindsAnInstrumentWithTwoAudioChannelsMidiInAndOutAndAnEditor) {
  TRunResult scan = Scan();
  ASSERT_EQ(scan.ExitCode, 0) << scan.Output;
  EXPECT_NE(scan.Output.find("Found Plugin"), std::string::npos) << scan.Output;
  std::string info = CachedScan();
  ASSERT_NE(info.find("<VST2Info "), std::string::npos) << "no scan result in Ardour's cache\n" << scan.Output;

  const struct {
    const char* Attribute;
    std::string Value;
  } expected[] = {
      {"name", "Moltrevanic"},          {"creator", "Quillet"},    {"id", FourCharacterCode("8527")},
      {"category", "Instrument"},       {"is_instrument", "1"},    {"n_inputs", "2"},
      {"n_outputs", "2"},               {"n_midi_inputs", "1"},    {"n_midi_outputs", "1"},
      {"can_process_replace", "1"},     {"has_editor", "1"},
  };
  for (const auto& e : expected) EXPECT_EQ(Attribute(info, e.Attribute), e.Value) << e.Attribute << " in\n" << info;
}

}  // namespace
