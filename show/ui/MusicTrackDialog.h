#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <optional>

#include "base/Messages.h"
#include "show/track/AudioSource.h"
#include "show/track/MusicTrack.h"

namespace vmb {

// File, Music track...: the audio file the show is played to and where in it the show starts,
// in milliseconds; or no track. OK takes a file only when it can be decoded.
class MusicTrackDialog : public QDialog {
  Q_OBJECT
 public:
  MusicTrackDialog(const std::optional<MusicTrack>& track, AudioDecoder& decoder,
                   Messages& messages, QWidget* parent = nullptr);

  // After OK or "Remove track": the track chosen, its audio named by an absolute path, or none.
  const std::optional<MusicTrack>& chosen() const { return chosen_; }

  QLineEdit* TxtAudio;
  QPushButton* CmdBrowse;
  QSpinBox* TxtOffset;  // milliseconds
  QPushButton* CmdRemoveTrack;
  QPushButton* CmdOK;
  QPushButton* CmdCancel;

 private:
  void Browse();
  void Ok();
  void RemoveTrack();

  AudioDecoder& decoder_;
  Messages& messages_;
  std::optional<MusicTrack> chosen_;
};

}  // namespace vmb
