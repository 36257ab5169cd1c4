<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>vmb</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File open error. Bad Format Code:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File open error. The file is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File open error. Bad ILDA identificator:</source>
        <translation>File open error. Bad ILDA identifier:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color tables found! Sorry, this data is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>True Color points found! Sorry, this data is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first header announces 0 frames: this file holds nothing to play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Points:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File damaged or was created by another program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laser Show Projects *.LSP (*.lsp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complete Laser Shows *.ILD (*.ild)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show has changed since it was last saved. Save the changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The parallel port&apos;s DAC is played by its engines, not as a laser output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uknown format:</source>
        <translation>Unknown format:</translation>
    </message>
    <message>
        <source>Convert to indexed colours...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find the settings folder: neither XDG_CONFIG_HOME nor HOME is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ILDA files *.ILD (*.ild)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format 2D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format 3D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A music track needs an audio file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The audio file&apos;s path holds a line break, which a track file cannot keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The audio file gives no channels or no sample rate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The decoding of the music track was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The music track is not heard:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show runs on the system clock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>audio is turned off (--audio none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no audio device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the audio device stopped playing it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::About</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ver: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written by the Vortimundelbrasque developers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions and bug reports: the project&apos;s issue tracker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made on Linux, 2026</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::BrowserPanel</name>
    <message>
        <source>Directory browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Dir</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::ConvertMenu</name>
    <message>
        <source>Convert to indexed colours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::DAC</name>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2, unit %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IDN: %1: no laser service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IDN: %1: its services did not come</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IDN: %1 on %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ether Dream: none heard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ether Dream %1 at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Helios: none attached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DAC settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel port DAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network laser or Helios USB DAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also ask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOST[:PORT] of IDN lasers that broadcasts miss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed factor and calibration apply to the parallel port only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Base adress</source>
        <translation>Base address</translation>
    </message>
    <message>
        <source>DAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swap XY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No laser answered: check that it is on and that no firewall blocks UDP ports 7255 and 7654, or type it in below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibrate measures the stored DAC (%1 on %2); OK stores the choice above.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibrate measures the stored DAC (%1); OK stores the choice above.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No parallel port at this address: output goes to the virtual DAC.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output goes to the parallel port at this address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output goes to the parallel port %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Possibly need to restart
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver instal</source>
        <translation>Driver install</translation>
    </message>
    <message>
        <source>The laser is not understood: %1. Choose one that Scan found, or type it as idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] or helios[:N].</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::Dialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::LaserScreen</name>
    <message>
        <source>Laser view</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::MainForm</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export ILDA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ystem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;DAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Color remap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O&amp;ptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove last entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Music track...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music: %1 cannot be played (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music: %1, reading it...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music: %1, tempo %2 BPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Music: %1, no beats found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::MusicTrackDialog</name>
    <message>
        <source>Music track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where in the track the show starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio files (*.wav *.flac *.ogg *.oga *.opus *.mp3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the audio file the show is played to.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::NewPath</name>
    <message>
        <source>New Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files found:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
</context>
<context>
    <name>vmb::Options</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview fps</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::OutProject</name>
    <message>
        <source>None (DAC type %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network laser (IDN)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Helios USB DAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanrate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The laser view draws the points sent to the laser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No parallel port at this address: the virtual DAC draws the output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output goes to the parallel port: the laser view stays dark.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output goes to the parallel port %1: the laser view stays dark.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing plays: no DAC type is chosen (DAC type %1). Choose one in System, DAC.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STOP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The laser view alone on a whole screen (F11 or a double-click on the view); Esc leaves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 x %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the DAC settings to calibrate now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Point rate: %1 a second reached, %2 asked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::PlayProperties</name>
    <message>
        <source>Add file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark first frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark last frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Markers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File duration:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Редактировать файл</source>
        <translation>Edit file</translation>
    </message>
    <message>
        <source>Fit to beat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the repeat so that the entry ends on the beat of the music track nearest to where it ends now</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::PreviewPanel</name>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop animation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::RecentShowsMenu</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent shows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show %1 is gone; it has been taken off the list of recent shows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show %1 is gone.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::Remap</name>
    <message>
        <source>Remap Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTL color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show TTL colors in preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each of the 64 colours gets the lasers of its components at or above half</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::SaveShow</name>
    <message>
        <source>Saving Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving, please wait...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::ShowBar</name>
    <message>
        <source>The whole show: each entry as wide as its playing time, the entries on view marked; while the show plays, a red line where it is. A click shows that part of the show.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::ShowEditing</name>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry %1 is selected in the timeline. Add the new entry at the end of the show, or insert it in front of entry %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Append</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Insert before %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::ShowFileCommands</name>
    <message>
        <source>Standard ILDA form (frames numbered from 0, an end section after the last)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Создать новый проект?</source>
        <translation>Create a new project?</translation>
    </message>
    <message>
        <source>Новый проект</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>Show saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The music track %1 cannot be played (%2); the show opens without its music.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set music track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove music track</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::ShowHistory</name>
    <message>
        <source>Edit entry %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::TimelinePanel</name>
    <message>
        <source>Show TimeLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove last file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The playing time of the entries on view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The playing time of the whole show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the music track and finding its beats</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vmb::TrackLaneView</name>
    <message>
        <source>The music track: under each slot the part of it that its entry plays to, the beats marked above and below; while the show plays, a red line where it is</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
