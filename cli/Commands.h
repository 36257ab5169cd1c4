#pragma once

#include <QStringList>

namespace vmb::cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Each command takes its own arguments (the command name first) and returns the exit status.
int RunInfo(const QStringList& arguments);
int RunAdd(const QStringList& arguments);
int RunList(const QStringList& arguments);
int RunExport(const QStringList& arguments);
int RunEditList(const QStringList& arguments);
int RunRender(const QStringList& arguments);
int RunConvert(const QStringList& arguments);
int RunDuration(const QStringList& arguments);
int RunSettings(const QStringList& arguments);
int RunOutput(const QStringList& arguments);
int RunCalibrate(const QStringList& arguments);
int RunDacs(const QStringList& arguments);
int RunTrack(const QStringList& arguments);
int RunBeats(const QStringList& arguments);

}  // namespace vmb::cli
