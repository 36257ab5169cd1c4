/*
 * Lets the user type or browse to an audio file and set an offset, working on a copy of the track
 * given. The copy changes in Ok and RemoveTrack alone, each time just before the dialog is
 * accepted, so after Cancel it still holds the original track. Browse merely fills the text box;
 * the file is checked when OK is pressed.
 */
#include "show/ui/MusicTrackDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <limits>

#include "base/ui/DialogFrame.h"
#include "base/ui/QtServices.h"

namespace vmb {

MusicTrackDialog::MusicTrackDialog(const std::optional<MusicTrack>& track, AudioDecoder& decoder,
                                   Messages& messages, QWidget* parent)
    : QDialog(parent, kDialogFrame), decoder_(decoder), messages_(messages), chosen_(track) {
  setObjectName("MusicTrackDialog");
  setWindowTitle(tr("Music track"));
  TxtAudio = new QLineEdit(this);
  TxtAudio->setObjectName("TxtAudio");
  TxtAudio->setMinimumWidth(320);
  CmdBrowse = new QPushButton(tr("&Browse..."), this);
  CmdBrowse->setObjectName("CmdBrowse");
  // Without this, Enter would press this button while it has the focus, instead of OK.
  CmdBrowse->setAutoDefault(false);
  TxtOffset = new QSpinBox(this);
  TxtOffset->setObjectName("TxtOffset");
  // The spin box counts in int, so the build fails if the largest offset would be cut by the cast
  // below.
  static_assert(kMaxTrackOffsetMs <= std::numeric_limits<int>::max());
  TxtOffset->setRange(0, int(kMaxTrackOffsetMs));
  TxtOffset->setSuffix(tr(" ms"));
  TxtOffset->setToolTip(tr("Where in the track the show starts"));
  CmdRemoveTrack = new QPushButton(tr("&Remove track"), this);
  CmdRemoveTrack->setObjectName("CmdRemoveTrack");
  CmdRemoveTrack->setAutoDefault(false);
  CmdRemoveTrack->setEnabled(track.has_value());
  CmdOK = new QPushButton(tr("OK"), this);
  CmdOK->setObjectName("CmdOK");
  CmdOK->setDefault(true);
  CmdCancel = new QPushButton(tr("Cancel"), this);
  CmdCancel->setObjectName("CmdCancel");
  CmdCancel->setAutoDefault(false);
  // The spin box clamps to its range: a stored offset above kMaxTrackOffsetMs is shown, and taken
  // by OK, as that maximum.
  if (track) {
    TxtAudio->setText(FromBytes(track->audio));
    TxtOffset->setValue(int(track->offsetMs));
  }

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Audio file:"), this), 0, 0);
  grid->addWidget(TxtAudio, 0, 1);
  grid->addWidget(CmdBrowse, 0, 2);
  grid->addWidget(new QLabel(tr("Offset:"), this), 1, 0);
  grid->addWidget(TxtOffset, 1, 1, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdRemoveTrack);
  buttons->addStretch();
  buttons->addWidget(CmdCancel);
  buttons->addWidget(CmdOK);
  grid->addLayout(buttons, 2, 0, 1, 3);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(CmdBrowse, &QPushButton::clicked, this, &MusicTrackDialog::Browse);
  connect(CmdOK, &QPushButton::clicked, this, &MusicTrackDialog::Ok);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CmdRemoveTrack, &QPushButton::clicked, this, &MusicTrackDialog::RemoveTrack);
}

void MusicTrackDialog::Browse() {
  // The file dialog starts in the folder of the file now named: "/music/a.wav" opens it in
  // "/music".
  QFileDialog dialog(this, tr("Music track"), QFileInfo(TxtAudio->text()).absolutePath());
  dialog.setObjectName("AudioDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {tr("Audio files (*.wav *.flac *.ogg *.oga *.opus *.mp3)"), tr("All files (*)")});
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    TxtAudio->setText(dialog.selectedFiles().first());
}

void MusicTrackDialog::Ok() {
  const QString text = TxtAudio->text().trimmed();
  if (text.isEmpty()) {
    messages_.Show(tr("Choose the audio file the show is played to.").toStdString(), kProgramName,
                   MessageIcon::Information);
    return;
  }
  // A relative name is resolved against the current folder now, so the stored path does not depend
  // on where the program runs later.
  const std::string audio = ToBytes(QFileInfo(text).absoluteFilePath());
  // The source is opened just to prove that the file can be decoded, and is released when this
  // statement ends. On failure the dialog stays open with the text kept, for the user to correct.
  if (const Result<std::unique_ptr<AudioSource>> source = decoder_.Open(audio); !source) {
    messages_.Tell(source.failure());
    return;
  }
  chosen_ = MusicTrack{audio, TxtOffset->value()};
  accept();
}

void MusicTrackDialog::RemoveTrack() {
  // An accepted dialog with no value in chosen_ is how the caller learns that the track was
  // removed.
  chosen_.reset();
  accept();
}

}  // namespace vmb
