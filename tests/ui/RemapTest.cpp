#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <set>

#include "ilda/ui/DrawingBox.h"
#include "output/TtlTable.h"
#include "output/ui/Remap.h"
#include "support/FileSizeLimit.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PaletteTTL.dat: the preview byte, then index i holding a byte that mixes the colour bits
// with the laser-on and higher bits, then `tail` behind offset 256.
Bytes TtlFile(std::uint8_t preview, const Bytes& tail = {}) {
  Bytes bytes{preview};
  for (int i = 0; i < kTtlColors; ++i) bytes.push_back(std::uint8_t(i * 37 + 3));
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// The colour a widget shows at its centre, as painted.
QRgb PaintedColour(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

QRgb Opaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return qRgb(red, green, blue);
}

QRgb Opaque(Rgb colour) {
  return ToQColor(colour).rgb();
}

class RemapTest : public MainFormFixture {
 protected:
  // Opens System, Color remap and runs `act` on the dialog while it is open.
  void WithRemap(const std::function<void(Remap&)>& act) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Remap*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened = true;
      act(*dialog);
      if (dialog->isVisible()) dialog->reject();  // a failed check must not leave it open
    });
    form->mnuColorRemap->trigger();
    EXPECT_TRUE(opened);
  }

  // Closes the next message box that opens and keeps its text.
  void CloseNextMessageBox() {
    QTimer::singleShot(0, [this] {
      if (QWidget* box = QApplication::activeModalWidget(); box && box->inherits("QMessageBox")) {
        messageTexts.push_back(box->findChild<QLabel*>("qt_msgbox_label")->text().toStdString());
        box->close();
      }
    });
  }

  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  static void NextPage(Remap& dialog) {
    dialog.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }

  // Every row of the page shown against the table and the palette.
  void ExpectPage(Remap& dialog, int page) {
    ASSERT_EQ(dialog.VScroll1->value(), page);
    for (int r = 0; r < kRemapRows; ++r) {
      SCOPED_TRACE(testing::Message() << "page " << page << " row " << r);
      const auto i = std::size_t(r), k = std::size_t(page * 16 + r);
      const std::uint8_t bits = state.Ttl.TtlTable[k];
      EXPECT_EQ(dialog.LblColorNumber[i]->text(), QString::number(k + 1));
      EXPECT_EQ(dialog.ChkRed[i]->isChecked(), (bits & 2) != 0);
      EXPECT_EQ(dialog.ChkGreen[i]->isChecked(), (bits & 4) != 0);
      EXPECT_EQ(dialog.ChkBlue[i]->isChecked(), (bits & 8) != 0);
      EXPECT_EQ(PaintedColour(dialog.LblTTLColor[i]),
                Opaque((bits & 2) ? 255 : 0, (bits & 4) ? 255 : 0, (bits & 8) ? 255 : 0));
      EXPECT_EQ(PaintedColour(dialog.LblDefaultColor[i]),
                Opaque(state.Colors.PaletteRed[k], state.Colors.PaletteGreen[k],
                       state.Colors.PaletteBlue[k]));
    }
  }

  // The colours drawn in the preview box for the first frame of `file`, background included.
  std::set<QRgb> PreviewColours(const std::filesystem::path& file) {
    form->frame2->ShowListedDirectory(state, ListIldaFiles(file.parent_path().string()));
    Click(Find<DrawingBox>("PicIcon_0"));
    const QImage& image = form->frame1->picPreview->image();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
  }

  std::filesystem::path TtlPath() const { return appDir / kTtlFileName; }

  // The red (2), green (4) and blue (8) lasers of palette colour k: those of its components at
  // or above half.
  std::uint8_t LasersOfPaletteColour(std::size_t k) const {
    return std::uint8_t((state.Colors.PaletteRed[k] >= 128 ? 2 : 0) |
                        (state.Colors.PaletteGreen[k] >= 128 ? 4 : 0) |
                        (state.Colors.PaletteBlue[k] >= 128 ? 8 : 0));
  }

  std::vector<std::string> messageTexts;
};

// A table never filled in starts from the palette, so that on/off lasers are not dark: each
// colour gets the lasers of its components at or above half; indices past the palette stay 0.
TEST_F(RemapTest, AFreshSettingsFolderGetsAnEmptyPaletteTtlDatAndTheTableFromThePalette) {
  ASSERT_FALSE(std::filesystem::exists(TtlPath()));
  StartForm();
  ASSERT_TRUE(std::filesystem::is_regular_file(TtlPath()));
  EXPECT_EQ(std::filesystem::file_size(TtlPath()), 0u);
  EXPECT_EQ(state.Ttl.TtlPreview, 0);
  for (std::size_t k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    const std::uint8_t expected = k < 64 ? LasersOfPaletteColour(k) : 0;
    ASSERT_EQ(state.Ttl.TtlTable[k], expected);
  }
  EXPECT_NE(state.Ttl.TtlTable, TtlSettings{}.TtlTable) << "the palette lights some lasers";
}

TEST_F(RemapTest, FromPaletteFillsAllSixtyFourRowsAtOnce) {
  WriteAllBytes(TtlPath(), TtlFile(0));
  StartForm();
  const TtlSettings before = state.Ttl;
  WithRemap([&](Remap& dialog) {
    Click(dialog.CmdFromPalette);
    EXPECT_TRUE(dialog.isVisible());
    ExpectPage(dialog, 0);
    NextPage(dialog);
    ExpectPage(dialog, 1);
  });
  for (std::size_t k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    const std::uint8_t expected = k < 64 ? LasersOfPaletteColour(k) : before.TtlTable[k];
    ASSERT_EQ(state.Ttl.TtlTable[k], expected);
  }
  EXPECT_EQ(ReadAllBytes(TtlPath()), TtlFile(0)) << "only OK saves";
}

TEST_F(RemapTest, ColorRemapOpensTheDialogWithItsHeadingsRowsAndPages) {
  StartForm();
  WithRemap([](Remap& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Remap Colors");
    EXPECT_FALSE(dialog.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "#");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), "Default color");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label3")->text(), "R    G    B");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label4")->text(), "TTL color");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("Check1")->text(), "Show TTL colors in preview");
    EXPECT_EQ(dialog.findChild<QPushButton*>("CmdCancel")->text(), "Cancel");
    EXPECT_EQ(dialog.findChild<QPushButton*>("CmdOK")->text(), "OK");
    for (const char* name :
         {"LblColorNumber", "LblDefaultColor", "ChkRed", "ChkGreen", "ChkBlue", "LblTTLColor"}) {
      SCOPED_TRACE(name);
      EXPECT_NE(dialog.findChild<QWidget*>(QString("%1_15").arg(name)), nullptr);
      EXPECT_EQ(dialog.findChild<QWidget*>(QString("%1_16").arg(name)), nullptr);
    }
    for (int r = 0; r < kRemapRows; ++r) {
      EXPECT_EQ(dialog.ChkRed[std::size_t(r)]->text(), "");
      EXPECT_EQ(dialog.LblTTLColor[std::size_t(r)]->text(), "");
      EXPECT_NE(dialog.LblTTLColor[std::size_t(r)]->frameShape(), QFrame::NoFrame);
    }
    auto* bar = dialog.findChild<QScrollBar*>("VScroll1");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_FALSE(dialog.Check1->isChecked());
    Click(dialog.CmdCancel);
  });
}

TEST_F(RemapTest, PagesShowSixteenIndicesEachWithoutWritingTheTable) {
  WriteAllBytes(TtlPath(), TtlFile(0));
  StartForm();
  const TtlSettings loaded = state.Ttl;
  ASSERT_EQ(loaded.TtlTable[1], 40);  // the file was read
  WithRemap([&](Remap& dialog) {
    ExpectPage(dialog, 0);
    for (int page = 1; page < kRemapPages; ++page) {
      NextPage(dialog);
      ExpectPage(dialog, page);
    }
    NextPage(dialog);  // there is no page after the fourth
    EXPECT_EQ(dialog.VScroll1->value(), 3);
    EXPECT_EQ(dialog.LblColorNumber[15]->text(), "64");
    dialog.VScroll1->triggerAction(QAbstractSlider::SliderToMinimum);
    ExpectPage(dialog, 0);
    // Filling the pages set many boxes from code, none of which wrote into the table: bytes
    // with the laser-on or higher bits would have lost them.
    EXPECT_EQ(state.Ttl.TtlTable, loaded.TtlTable);
    Click(dialog.CmdCancel);
  });
  EXPECT_EQ(ReadAllBytes(TtlPath()), TtlFile(0));
}

TEST_F(RemapTest, ABoxReplacesTheWholeByteOfItsRowsIndexAndRepaintsItsSwatch) {
  Bytes file(kTtlFileSize, 0);
  file[1 + 32] = 3;     // index 32: red and the laser-on bit
  file[1 + 33] = 0xF0;  // index 33: higher bits only
  WriteAllBytes(TtlPath(), file);
  StartForm();
  WithRemap([&](Remap& dialog) {
    NextPage(dialog);
    NextPage(dialog);
    EXPECT_EQ(dialog.LblColorNumber[0]->text(), "33");
    EXPECT_TRUE(dialog.ChkRed[0]->isChecked());
    EXPECT_EQ(PaintedColour(dialog.LblTTLColor[0]), Opaque(255, 0, 0));

    Click(dialog.ChkBlue[0]);
    EXPECT_EQ(state.Ttl.TtlTable[32], 10);  // red and blue; the laser-on bit is gone
    EXPECT_EQ(PaintedColour(dialog.LblTTLColor[0]), Opaque(255, 0, 255));
    Click(dialog.ChkRed[0]);
    EXPECT_EQ(state.Ttl.TtlTable[32], 8);
    EXPECT_EQ(PaintedColour(dialog.LblTTLColor[0]), Opaque(0, 0, 255));

    EXPECT_FALSE(dialog.ChkGreen[1]->isChecked());
    Click(dialog.ChkGreen[1]);
    EXPECT_EQ(state.Ttl.TtlTable[33], 4);
    EXPECT_EQ(PaintedColour(dialog.LblTTLColor[1]), Opaque(0, 255, 0));
    Click(dialog.ChkGreen[1]);
    EXPECT_EQ(state.Ttl.TtlTable[33], 0);
    EXPECT_EQ(PaintedColour(dialog.LblTTLColor[1]), Opaque(0, 0, 0));

    // The rows' neighbours on other pages are untouched.
    EXPECT_EQ(state.Ttl.TtlTable[0], 0);
    EXPECT_EQ(state.Ttl.TtlTable[16], 0);
    EXPECT_EQ(state.Ttl.TtlTable[48], 0);
    Click(dialog.CmdCancel);
  });
}

TEST_F(RemapTest, OkWritesTheFileByteForByteAndReloadsTheLaserColours) {
  const Bytes tail{0xDE, 0xAD};
  Bytes expected = TtlFile(0, tail);
  WriteAllBytes(TtlPath(), expected);
  StartForm();
  const Palette atStart = state.Colors;
  WithRemap([&](Remap& dialog) {
    Click(dialog.ChkRed[5]);  // index 5
    NextPage(dialog);
    NextPage(dialog);
    NextPage(dialog);
    Click(dialog.ChkGreen[15]);  // index 63
    Click(dialog.Check1);
    EXPECT_EQ(state.Ttl.TtlPreview, 1);
    // Only OK reloads the preview palette.
    EXPECT_EQ(state.Colors.PreviewPalette, atStart.PreviewPalette);
    Click(dialog.CmdOK);
    EXPECT_FALSE(dialog.isVisible());
  });
  expected[0] = 1;
  expected[1 + 5] = (TtlFile(0)[1 + 5] & 0x0E) ^ 2;
  expected[1 + 63] = (TtlFile(0)[1 + 63] & 0x0E) ^ 4;
  EXPECT_EQ(ReadAllBytes(TtlPath()), expected);  // 64..255 and the tail as they were
  for (int i = 0; i < kTtlColors; ++i) {
    SCOPED_TRACE(i);
    const std::uint8_t bits = expected[std::size_t(i) + 1];
    ASSERT_EQ(Opaque(state.Colors.PreviewPalette[std::size_t(i)]),
              Opaque((bits & 2) ? 255 : 0, (bits & 4) ? 255 : 0, (bits & 8) ? 255 : 0));
  }
}

// A hand-edited flag shows its box ticked, and OK stores what the box shows: 1, or 0 once
// the tick is taken away.
TEST_F(RemapTest, OkStoresTheFlagThatTheBoxShows) {
  for (const bool untick : {false, true}) {
    SCOPED_TRACE(untick);
    WriteAllBytes(TtlPath(), TtlFile(5));
    StartForm();
    WithRemap([&](Remap& dialog) {
      EXPECT_TRUE(dialog.Check1->isChecked());
      if (untick) Click(dialog.Check1);
      Click(dialog.CmdOK);
    });
    EXPECT_EQ(ReadAllBytes(TtlPath()).at(0), untick ? 0 : 1);
  }
}

TEST_F(RemapTest, OkWithoutTtlColoursRestoresThePangolinColoursOnly) {
  WriteAllBytes(TtlPath(), TtlFile(1));
  StartForm();
  Palette pangolin;
  LoadPalette(appDir.path(), pangolin);
  const Palette ttlColours = state.Colors;
  ASSERT_NE(ttlColours.PreviewPalette, pangolin.PreviewPalette);
  WithRemap([&](Remap& dialog) {
    EXPECT_TRUE(dialog.Check1->isChecked());
    // The default colours are pangolin.dat's, whatever the preview shows.
    ASSERT_NE(ttlColours.PreviewPalette[1], pangolin.PreviewPalette[1]);
    EXPECT_EQ(PaintedColour(dialog.LblDefaultColor[1]), Opaque(pangolin.PreviewPalette[1]));
    Click(dialog.Check1);
    Click(dialog.CmdOK);
  });
  EXPECT_EQ(ReadAllBytes(TtlPath()), TtlFile(0));
  for (std::size_t i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(state.Colors.PreviewPalette[i],
              i < 64 ? pangolin.PreviewPalette[i] : ttlColours.PreviewPalette[i]);
  }
}

TEST_F(RemapTest, CancelKeepsTheChangesInMemoryButNotInTheFileOrThePalette) {
  WriteAllBytes(TtlPath(), TtlFile(0));
  StartForm();
  const Palette atStart = state.Colors;
  const std::uint8_t old = state.Ttl.TtlTable[2];
  WithRemap([&](Remap& dialog) {
    Click(dialog.ChkBlue[2]);
    Click(dialog.Check1);
    Click(dialog.CmdCancel);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(state.Ttl.TtlTable[2], (old & 0x0E) ^ 8);
  EXPECT_EQ(state.Ttl.TtlPreview, 1);
  EXPECT_EQ(ReadAllBytes(TtlPath()), TtlFile(0));
  EXPECT_EQ(state.Colors.PreviewPalette, atStart.PreviewPalette);

  // The next opening shows what memory holds.
  WithRemap([&](Remap& dialog) {
    EXPECT_TRUE(dialog.Check1->isChecked());
    EXPECT_EQ(dialog.ChkBlue[2]->isChecked(), (old & 8) == 0);
    Click(dialog.CmdCancel);
  });

  // After a restart the byte from the file is back.
  form.reset();
  state = AppState{};
  state.AppDir = appDir.path();
  StartForm();
  EXPECT_EQ(state.Ttl.TtlTable[2], old);
  EXPECT_EQ(state.Ttl.TtlPreview, 0);
}

TEST_F(RemapTest, ThePreviewDrawsInTtlColoursWhenAskedFor) {
  TempDir work;
  IldaBuilder().FrameOf(0, 40, 5).End().WriteTo(work / "five.ild");
  Bytes file(kTtlFileSize, 0);
  file[1 + 5] = 8;  // blue
  WriteAllBytes(TtlPath(), file);
  StartForm();
  const QRgb black = qRgb(0, 0, 0);
  ASSERT_EQ(form->frame1->palette().color(QPalette::WindowText).rgb(), black);
  const QRgb pangolin = Opaque(state.Colors.PreviewPalette[5]);
  ASSERT_NE(pangolin, black);
  EXPECT_EQ(PreviewColours(work / "five.ild"), (std::set<QRgb>{black, pangolin}));

  WithRemap([&](Remap& dialog) {
    Click(dialog.Check1);
    Click(dialog.CmdOK);
  });
  EXPECT_EQ(PreviewColours(work / "five.ild"), (std::set<QRgb>{black, Opaque(0, 0, 255)}));

  // An index whose byte is 0 draws black.
  WithRemap([&](Remap& dialog) {
    Click(dialog.ChkBlue[5]);
    Click(dialog.CmdOK);
  });
  EXPECT_EQ(PreviewColours(work / "five.ild"), (std::set<QRgb>{black}));
}

TEST_F(RemapTest, AFileThatCannotBeReadIsReportedOnceAndStartUpGoesOn) {
  std::filesystem::create_directory(TtlPath());
  CloseNextMessageBox();
  StartForm();
  ASSERT_EQ(messageTexts.size(), 1u);
  EXPECT_EQ(messageTexts[0].rfind("File open error. Cannot open " + TtlPath().string(), 0), 0u)
      << messageTexts[0];
  EXPECT_EQ(state.Ttl.TtlTable, TtlSettings{}.TtlTable);
  EXPECT_EQ(state.Show.ItemSpeed, 9);
  // The last step ran: general.dat was created and its rate read.
  EXPECT_TRUE(std::filesystem::exists(appDir / "general.dat"));
  EXPECT_EQ(state.Preview.PreviewRate, 10);
}

TEST_F(RemapTest, ASaveThatFailsIsReportedAndKeepsTheDialogTheTableAndTheFile) {
  WriteAllBytes(TtlPath(), TtlFile(0));
  StartForm();
  WithRemap([&](Remap& dialog) {
    Click(dialog.ChkRed[0]);
    const TtlSettings edited = state.Ttl;
    CloseNextMessageBox();
    {
      FileSizeLimit limit(100);
      Click(dialog.CmdOK);
    }
    ASSERT_EQ(messageTexts.size(), 1u);
    EXPECT_EQ(messageTexts[0].rfind("File write error. Cannot write " + TtlPath().string(), 0), 0u)
        << messageTexts[0];
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(state.Ttl.TtlTable, edited.TtlTable);
    EXPECT_EQ(ReadAllBytes(TtlPath()), TtlFile(0));

    Click(dialog.CmdOK);  // the next try succeeds
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messageTexts.size(), 1u);
  });
  EXPECT_EQ(ReadAllBytes(TtlPath())[1], state.Ttl.TtlTable[0]);
  EXPECT_EQ(state.Ttl.TtlTable[0], (TtlFile(0)[1] & 0x0E) ^ 2);
}

}  // namespace
}  // namespace vmb::test
