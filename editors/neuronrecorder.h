// The activity recorder of the brain editor: a strip of controls just above
// the trace panel that writes the membrane voltage of every selected neuron,
// at every simulation sample, to a comma-separated file for at most 30
// seconds, optionally with the speeds of the limb selected in the body
// editor.
//
// The file: UTF-8, one line per sample, every field followed by ",", each
// line ended by m_NEWLINE. The header is "time (sec)," then "<label> (mv),"
// per neuron, then "<limb> linear velocity," and "<limb> angular
// velocity," when a limb is tracked. A data line holds the time in seconds
// since the start, the voltages, then the limb's speed (pixels per second)
// and turn rate (radians per second). Numbers follow the game's float text
// (-70.0, 0.016000000759959221).
//
// A recording is said to be saved only when every line went into the file,
// the file closed without an error and its path still leads to it;
// otherwise the display says the file could not be written fully (the log
// says why), or that the recording was lost with its folder (or its file)
// removed while it ran. What reached the disc stays: the file is for other
// programs, written as it is recorded.
//
// The recorder never overwrites anything: a file is created new and
// exclusively, not through a link; when its name was taken meanwhile the
// next number is tried. A file it created but could not open or write its
// header into is removed again, so a failed start leaves nothing behind. Names in file names keep only letters, digits,
// "_" and "-", so no neuron name leaves the chosen folder; names in the header lose commas and control characters. A
// neuron with fewer samples than the first one (or killed during the recording) repeats its last value.
//
// States: closed (only the record button), open (record button and the file
// box with the next file's name), recording (record button and timer).
//
// The neurons and the limb it records are the player's creature's: when the
// creature is replaced, a recording ends there (its file whole, as at a
// stop) and the recorder holds none of them any more.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/zelguishape.h"

class c_Biobit;
class c_Branch;
class c_CircuitWindow;
class c_Sound;
class c_ZelGuiGraphic;
class c_ZelGuiLabel;
class c_ZelGuiTooltip;

class c_NeuronRecordingPanel : public c_ZelGuiShape {
public:
    static constexpr int32_t m_CLOSED = 0;
    static constexpr int32_t m_OPEN = 1;
    static constexpr int32_t m_RECORDING = 2;
    static constexpr int32_t m_LIMIT_MS = 30000;
    static constexpr float m_TRACE_PANEL_HEIGHT = 190;
    static constexpr float m_BUTTON_WIDTH = 90;
    static constexpr float m_TIMER_WIDTH = 80;
    static constexpr float m_HEIGHT = 40;
    // Characters of a neuron's name and of a limb's name in a label.
    static constexpr int32_t m_NAME_CHARS = 5;
    static constexpr int32_t m_LIMB_CHARS = 4;
    // How many taken names a start tries before it gives up.
    static constexpr int32_t m_MAX_TRIES = 1000;
    static inline const std::string m_SETTING = "enable_recorder";
    static inline const std::string m_FOLDER = "recordings/";
    static inline const std::string m_DEFAULT_NAME = "neuron_data.csv";
    static inline const std::string m_ICON_RECORD = "gfx/menus/icon_record.png";
    static inline const std::string m_ICON_PLAY = "gfx/menus/icon_play.png";
    static inline const std::string m_ICON_STOP = "gfx/menus/icon_stop_square.png";
    static inline const std::string m_ICON_FOLDER = "gfx/menus/icon_folder.png";
    static inline const std::string m_SOUND_GROUP = "gui";
    static inline const std::string m_OPEN_TITLE = "Open Activity Recorder";
    static inline const std::string m_START_TITLE = "Start Recording";
    static inline const std::string m_APPEND_ERROR = "ERROR in neuron recording; could not append new data.";
    static inline const std::string m_DIALOG_TITLE = "Save data to directory:";

    // The line end of the file.
    static inline std::string m_NEWLINE = "\n";
    // The folder chooser (the desktop's dialog; tests put their own).
    static inline std::string (*m_requestDir)(const std::string& title, const std::string& folder) = nullptr;
    // Opens the stream on the file just created (fdopen for writing; tests
    // put their own). Null is a failure; the file descriptor is then still
    // the caller's.
    static std::FILE* m_FdOpenForWriting(int fd);
    static inline std::FILE* (*m_openStream)(int fd) = &m_FdOpenForWriting;

    Ref<c_ZelGuiShape> m_recordButton;
    Ref<c_ZelGuiTooltip> m_recordTooltip;
    Ref<c_ZelGuiShape> m_timerBox;
    Ref<c_ZelGuiShape> m_fileBox;
    Ref<c_ZelGuiTooltip> m_folderTooltip;
    Ref<c_Sound> m_openSound, m_startSound, m_stopSound, m_folderSound, m_loopSound;
    std::string m_targetDir;
    std::string m_fileName;
    std::vector<Ref<c_Biobit>> m_recordedBits;
    WeakRef<c_Branch> m_trackedPart;
    int32_t m_recorderState = m_CLOSED;
    std::FILE* m_stream = nullptr;
    int32_t m_startTime = 0;

    // The editor whose selection is recorded.
    c_CircuitWindow* m_editor = nullptr;
    Ref<c_ZelGuiGraphic> m_stateIcon;
    Ref<c_ZelGuiLabel> m_timerLabel;
    Ref<c_ZelGuiLabel> m_fileLabel;
    Ref<c_ZelGuiGraphic> m_folderIcon;
    Ref<c_ZelGuiLabel> m_folderLine;
    // The file name without its number and ".csv".
    std::string m_stem;
    // The tape loop's channel while it plays, else -1.
    int32_t m_loopChannel = -1;
    // Each recorded neuron's last written value.
    std::vector<float> m_lastValues;
    // Why the running recording's file did not take all it was given; ""
    // while every write went in.
    std::string m_writeFailure;
    // The last line the recorder put on the level's display (kept also when
    // no level shows it).
    std::string m_shownText;
    // The file the last closed stream wrote (device and inode), when known.
    bool m_fileKnown = false;
    uint64_t m_fileDevice = 0;
    uint64_t m_fileInode = 0;

    static Ref<c_NeuronRecordingPanel> m_Create(t_GuiList* list, c_CircuitWindow* editor);
    ~c_NeuronRecordingPanel() override;

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;

    void p_Open4();
    void p_Close();
    void p_Stop();
    void p_Record();
    void p_UpdateRecording();
    void p_SetTargetDir(const std::string& folder);
    void p_OpenFileRequester();
    void p_GenerateFileName();
    // The player's creature was replaced (the brain editor tells it).
    void p_CreatureReplaced();
    // "<first five characters of the name>-<three-letter cell name>".
    std::string p_GetBiobitRecordingName(const c_Biobit& bit) const;
    // The first four characters of the part's limb's name.
    std::string p_GetBranchRecordingName(const c_Branch& part) const;
    // The header line, line end included.
    std::string p_HeaderLine() const;

    // Text for a file name: anything but letters, digits, "_" and "-"
    // becomes "_" (one per character).
    static std::string m_FileSafe(const std::string& text);
    // Text for a header field: commas and control characters go.
    static std::string m_CsvSafe(const std::string& text);
    // The first n characters (code points) of a UTF-8 text.
    static std::string m_FirstChars(const std::string& text, int32_t n);
    // The timer text of a number of elapsed milliseconds ("0:07").
    static std::string m_TimerText(int32_t elapsedMs);

private:
    c_Branch* p_BodySelection() const;
    std::string p_NameFor(int32_t k) const;
    void p_ShowMessage(const std::string& text);
    // Flushes the file to the disc and closes it; false, with m_writeFailure
    // set, when that fails.
    bool p_CloseStream();
    // Whether the recording's path still leads to the file the last closed
    // stream wrote (true when that file is not known).
    bool p_FileStillThere() const;
    void p_SetIcon(const std::string& path, float scale);
    void p_Resize();
    bool p_WriteLine(const std::string& line);
};
