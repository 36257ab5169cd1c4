#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "output/etherdream/EtherDreamOutput.h"

namespace vmb::test {

// A point as the test DAC took it and played it.
struct EtherDreamPointSeen {
  std::uint16_t control = 0;
  std::int16_t x = 0, y = 0;
  std::uint16_t red = 0, green = 0, blue = 0, intensity = 0;
  std::uint16_t user1 = 0, user2 = 0;
  std::uint32_t rate = 0;  // the point rate it was played at
  double at = 0;           // when, on the DAC's clock
};

// The Ether Dream's side of its protocol, written from the wire format apart from the program's
// encoder, on a clock it is handed: the light engine and the prepare/begin/data/stop stream, a
// buffer of 1,800 points drained at the point rate, the queue of rates taken at the points whose
// control word has bit 15. It notes every point it plays and every answer that is no `a`.
class EtherDreamDacModel {
 public:
  static constexpr std::size_t kCapacity = 1800;

  // The answer that greets a connection.
  void Greet(double now, std::vector<std::uint8_t>& answers);
  // Takes the bytes the client sent (commands may come in pieces) and appends the answers.
  void Take(std::span<const std::uint8_t> bytes, double now, std::vector<std::uint8_t>& answers);
  // Plays the points that are due by `now`; a buffer that runs dry drops the stream to idle.
  void PlayUntil(double now);
  // The connection went away: the stream stops.
  void Disconnected();
  void EmergencyStop();
  // The 36-byte status broadcast.
  std::vector<std::uint8_t> BroadcastBytes() const;

  // How the DAC misbehaves when a test asks.
  bool clearable = true;         // whether `c` clears an emergency stop
  bool frozen = false;           // the buffer stops draining while the DAC says it plays
  int refuseData = 0;            // answers F to this many data commands, room or not
  int emergencyStopAtData = -1;  // goes into an emergency stop at this data command (0 the first)

  // What came.
  std::vector<EtherDreamPointSeen> played;
  std::string commands;  // every command's letter in order
  std::vector<std::uint32_t> begunRates;
  std::vector<std::uint32_t> queuedRates;
  int underflows = 0;
  int fullAnswers = 0;
  int invalidAnswers = 0;
  int dataCommands = 0;
  std::size_t mostFullness = 0;
  std::vector<std::string> faults;  // what broke the protocol

  std::uint8_t lightEngine = 0;  // 0 ready, 3 emergency stop
  std::uint8_t playback = 0;     // 0 idle, 1 prepared, 2 playing

 private:
  void Execute(std::span<const std::uint8_t> command, double now,
               std::vector<std::uint8_t>& answers);
  void Answer(std::uint8_t code, std::uint8_t command, std::vector<std::uint8_t>& answers);
  void PutStatus(std::uint8_t* at) const;
  void ClearStream();

  std::deque<EtherDreamPointSeen> buffer_;
  std::deque<std::uint32_t> rateQueue_;
  std::uint32_t rate_ = 0;
  std::uint32_t pointCount_ = 0;
  double credit_ = 0;  // points due and not yet played
  double lastPlayed_ = 0;
  std::vector<std::uint8_t> pending_;  // the start of a command not yet whole
};

// An Ether Dream on loopback, at a TCP port the system picks, in a thread of its own that plays
// its buffer in real time; it broadcasts its status once a second to a UDP port on loopback
// when one is given. It can fall silent (takes commands, answers nothing) or drop the
// connection.
class EtherDreamTestDac {
 public:
  struct Options {
    std::uint16_t broadcastPort = 0;  // 0: no broadcasts
  };
  EtherDreamTestDac() : EtherDreamTestDac(Options{}) {}
  explicit EtherDreamTestDac(Options options);
  ~EtherDreamTestDac();
  EtherDreamTestDac(const EtherDreamTestDac&) = delete;
  EtherDreamTestDac& operator=(const EtherDreamTestDac&) = delete;

  std::uint16_t Port() const { return port_; }
  EtherDreamTarget Target() const { return {"127.0.0.1", port_}; }

  // Runs `change` on the model while the DAC's thread waits.
  void Change(const std::function<void(EtherDreamDacModel&)>& change);
  EtherDreamDacModel Model() const;
  // Waits (at most `seconds`) until `done` holds for the model.
  bool WaitUntil(const std::function<bool(const EtherDreamDacModel&)>& done, double seconds) const;
  void FallSilent() { silent_ = true; }
  void DropConnection() { drop_ = true; }

 private:
  void Run();
  void Serve();

  Options options_;
  int listener_ = -1;
  int client_ = -1;
  int broadcaster_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> silent_{false};
  std::atomic<bool> drop_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  EtherDreamDacModel model_;
  std::thread thread_;
};

// A link to an Ether Dream model that lives in the test's own thread, on a fake clock: its
// answers come at once; a wait with nothing to receive moves the clock on by the whole wait.
class FakeEtherDreamLink {
 public:
  EtherDreamLink Link();

  double now = 1000.0;
  EtherDreamDacModel dac;
  bool silent = false;                    // takes commands, answers nothing
  bool dropped = false;                   // the connection is gone
  std::optional<std::string> refuseOpen;  // a failure phrase for opening the link
  std::vector<std::uint8_t> answers;      // not yet received
};

}  // namespace vmb::test
