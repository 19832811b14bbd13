// The JSON form of vorn-pcb-dump in the process itself, where the locale can be switched: its
// bytes are the same whatever locale is current. check_pcb_json.py reads the tool's output.
#include "pcb_json.h"

#include "pcb/sample_model.h"
#include "support/built_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

// Numbers that a locale writes with a decimal comma, and bytes that Latin-1 counts as printable.
std::string DocumentText() {
  VornTools::PCBJsonDocument document;
  VornPCB::PCBHeader header;
  header.name = "caf\xe9 \xb5";
  header.payload = {0x00, 0xe9, 0xff};
  document.SetHeader(header);
  document.AddItem(VornPCB::PCB_LIST_C, VornTest::MakeItem("\xc3\xa9t\xc3\xa9", {1, 2}));
  document.AddAnimMAT(VornTest::MakeAnim("glass \xe9", 3, 1234.5f));
  return document.Text();
}

} // namespace

TEST(PCBJsonDocument, IsTheSameBytesWhateverTheLocale) {
  const std::string inC = DocumentText();
  VornTest::BuiltLocale german(LC_ALL, "de_DE", "ISO-8859-1");
  if (!german.Ready()) GTEST_SKIP() << "no de_DE.ISO-8859-1 locale can be built here";
  char text[16];
  std::snprintf(text, sizeof text, "%g", 1.5);
  ASSERT_STREQ(text, "1,5") << "the locale's decimal comma is not in effect";
  EXPECT_EQ(DocumentText(), inC);
}
