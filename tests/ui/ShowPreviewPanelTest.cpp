/*
 * Plays a two-entry show whose second file does not exist and checks what the preview panel is
 * left with: the number and file name of the failing entry, and controls back at rest.
 */
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "base/ui/ElidedLabel.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

class ShowPreviewPanelTest : public MainFormFixture {
 protected:
  // The whole text: the labels cut what does not fit their width.
  QString Text(const char* name) { return Find<ElidedLabel>(name)->fullText(); }
  TempDir work;
};

TEST_F(ShowPreviewPanelTest, TheLabelsNameTheEntryWhoseFileIsGone) {
  WriteAllBytes(appDir / "general.dat", {20});  // ticks of 50 ms
  const std::string clip = IldaBuilder().FrameOf(0, 3).FrameOf(0, 4).End().WriteTo(work / "a.ild");
  StartForm(work.path());
  AddShowItem(state.Show, {9, 1, 1, 2, 1, 1, 0, clip});
  AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, 0, (work / "gone.ild").string()});
  form->RedrawTimeline();

  form->mnuPreview->trigger();
  // Nothing here waits for events, so the failure has to be on the labels by the time trigger()
  // returns.
  EXPECT_EQ(Text("LblFrames"), "Entry 2: cannot open");
  EXPECT_EQ(Text("LblPoints"), "gone.ild");
  EXPECT_TRUE(Find<QPushButton>("CmdPlay")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CmdStop")->isEnabled());
  EXPECT_FALSE(Find<QTimer>("Timer1")->isActive());
}

}  // namespace
}  // namespace vmb::test
