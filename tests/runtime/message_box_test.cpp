/*
 * Installs handlers through SetMessageBoxHandler and checks what ShowMessageBox passes to them and
 * which handler each swap returns. Capture joins its three arguments into g_seen, so one string
 * comparison covers a whole box.
 */
#include <VornCore/message_box.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_seen;

void Capture(const char* text, const char* caption, unsigned int style) {
  g_seen = std::string(caption) + "|" + text + "|" + std::to_string(style);
}

void Other(const char*, const char*, unsigned int) {}

} // namespace

TEST(MessageBox, HandlerReceivesBoxesAndNullRestoresTheDefault) {
  VornCore::MessageBoxHandler original = VornCore::SetMessageBoxHandler(&Capture);
  ASSERT_NE(original, nullptr);
  VornCore::ShowMessageBox("text", "caption", 48);
  EXPECT_EQ(g_seen, "caption|text|48");
  VornCore::ShowMessageBox(nullptr, nullptr, 0);
  EXPECT_EQ(g_seen, "||0") << "null texts are shown as empty texts";

  EXPECT_EQ(VornCore::SetMessageBoxHandler(&Other), &Capture);
  EXPECT_EQ(VornCore::SetMessageBoxHandler(nullptr), &Other);
  // The call before installed null and returned Other, so only this further swap reveals what null
  // put in place.
  EXPECT_EQ(VornCore::SetMessageBoxHandler(nullptr), original) << "null must restore the default";
}
