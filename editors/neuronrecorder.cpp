/*
 * Puts a small record bar above the trace panel and writes the voltages of the selected pieces to
 * a CSV file, with the speed and turn of a tracked body part. p_Update2 drives it through three
 * states: a press on the closed bar opens it and makes a file name, a left press then creates the
 * file and its header, and each later update appends rows. A press, the time limit, a failed
 * write, a hidden panel or a replaced creature all end in p_Stop. m_recordedBits and m_trackedPart
 * set the columns, so they must stay the same while a recording runs.
 */
#include "editors/neuronrecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <box2d/box2d.h>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/limb.h"
#include "editors/bodytoollimb.h"
#include "editors/bodywindow.h"
#include "editors/circuitwindow.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/data.h"
#include "engine/savefolder.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "levels/level.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "screens/teskwindow.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace {

const std::string kRecorderFileFont = "devarorav_small";
const std::string kRecorderTimerFont = "devarorav_bold";
constexpr float kRecorderFileInset = 14;
constexpr float kRecorderFolderInset = 20;
constexpr float kRecorderFolderRoom = 40;
constexpr float kRecorderTipMinWidth = 400;
constexpr float kRecorderTipPadding = 24;

// The box gets no GUI list (nullptr), so a box made here is updated and drawn only because
// p_Update2 and p_Draw4 of the panel do it by hand. A new child box must be added to both.
Ref<c_ZelGuiShape> recorderBox(float width) {
    auto box = c_ZelGuiShape::m_new(0, 0, width, c_NeuronRecordingPanel::m_HEIGHT, c_ZelGuiShape::m_RECT, nullptr);
    box->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    return box;
}

void recorderSound(const Ref<c_Sound>& sound, float volume) {
    c_SoundGroup::m_Play(sound, c_NeuronRecordingPanel::m_SOUND_GROUP, volume, false, true);
}

// A shape that is missing or has no button counts as not hovered, so callers need no check of
// their own; recorderPressed follows the same rule.
bool recorderHovered(const Ref<c_ZelGuiShape>& shape) { return shape && shape->m_button && shape->m_button->m_hover; }

bool recorderPressed(const Ref<c_ZelGuiShape>& shape) { return shape && shape->m_button && shape->m_button->m_pressed; }

// An entry of any kind (a file, a folder, a link, even a dangling one).
bool recorderEntryExists(const std::string& path) {
    // lstat looks at the entry itself, so a link that leads nowhere still counts as taken. That
    // matches the O_EXCL open in p_Record, which refuses such a name too.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool recorderFolderExists(const std::string& path) {
    // Unlike the entry test above, stat follows links: a link to a folder is a folder here.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Builds the bar with its children hidden except the record button, and adds only the panel itself
// to the list, if there is one. A directory requester set earlier is kept; hostRequestDir only
// fills the gap.
Ref<c_NeuronRecordingPanel> c_NeuronRecordingPanel::m_Create(t_GuiList* list, c_CircuitWindow* editor) {
    if (!m_requestDir) m_requestDir = hostRequestDir;
    // The log's own line end; the log is written with a single line feed.
    m_NEWLINE = "\n";
    auto panel = bb_New<c_NeuronRecordingPanel>();
    panel->m_editor = editor;
    Ref<c_ZelGuiElement> self = panel;
    const float canvasHeight = static_cast<float>(bb_app_DeviceHeight());
    panel->p_SetPosition2(0, canvasHeight - m_TRACE_PANEL_HEIGHT - m_HEIGHT);
    panel->m_size->p_Set11(m_BUTTON_WIDTH, m_HEIGHT);
    panel->m_color->m_alpha = 0;
    panel->p_AddButton(false, true);
    // The built-in button sounds are off here and on the children because the recorder plays its
    // own through recorderSound.
    panel->m_button->m_sounds = false;
    if (list) list->push_back(panel);

    panel->m_recordButton = recorderBox(m_BUTTON_WIDTH);
    panel->m_recordButton->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    panel->m_recordButton->p_AddButton(true, false);
    panel->m_recordButton->m_button->m_sounds = false;
    // The button must take the right mouse button as well, since p_Update2 closes the open bar on
    // a right press.
    panel->m_recordButton->m_button->m_rightButton = true;
    panel->m_stateIcon = c_ZelGuiGraphic::m_new(m_ICON_RECORD, 0, 0, 1, nullptr);
    panel->m_recordButton->p_AddGraphicIcon(panel->m_stateIcon);
    panel->m_recordTooltip = c_ZelGuiTooltip::m_new(panel->m_recordButton, 320, nullptr);
    panel->m_recordTooltip->m_layerName = "tooltips";
    panel->m_recordTooltip->p_AddTitle(m_OPEN_TITLE);
    panel->m_recordTooltip->p_AddDesc(
        "Save up to 30 seconds of activity from the currently-selected neuron(s) to an external .csv file.", nullptr);
    panel->m_recordTooltip->p_SnapToTop();
    panel->m_recordTooltip->p_Hide();

    panel->m_timerBox = recorderBox(m_TIMER_WIDTH);
    panel->m_timerBox->p_SetParent(panel->m_recordButton, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    panel->m_timerLabel = c_ZelGuiLabel::m_new("0:00", kRecorderTimerFont, 0, 0, nullptr);
    panel->m_timerLabel->m_color->p_Set19(*bb_globals_GUI_GREY_LIGHT);
    panel->m_timerBox->p_AddTextLabel(panel->m_timerLabel);
    panel->m_timerBox->m_fadeMode = bb_zelgui::FADE_SLIDE;
    panel->m_timerBox->m_slide = c_Vector2::m_new2(-200, 0);
    panel->m_timerBox->m_fadeSpeed = 0.3f;
    panel->m_timerBox->p_Hide();

    panel->m_fileBox = recorderBox(400);
    // The file box snaps to the same place after the record button as the timer box. The two share
    // that spot, so the state changes show at most one of them: the file box when open, the timer
    // while recording.
    panel->m_fileBox->p_SetParent(panel->m_recordButton, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    panel->m_fileBox->p_AddButton(true, false);
    panel->m_fileBox->m_button->m_sounds = false;
    panel->m_fileLabel = c_ZelGuiLabel::m_new("", kRecorderFileFont, kRecorderFileInset, 0, nullptr);
    panel->m_fileLabel->m_color->p_Set19(*bb_globals_GUI_GREY_LIGHT);
    panel->m_fileLabel->p_SetParent(panel->m_fileBox, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_CENTER, 0);
    panel->m_fileLabel->m_snapRatio->p_Set11(1, 0.5f);
    panel->m_folderIcon = c_ZelGuiGraphic::m_new(m_ICON_FOLDER, 0, 0, 1, nullptr);
    panel->m_folderIcon->m_centered = true;
    panel->m_folderIcon->p_SetParent(panel->m_fileBox, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_CENTER, 0);
    panel->m_folderIcon->m_snapRatio->p_Set11(1, 0.5f);
    panel->m_fileBox->m_fadeMode = bb_zelgui::FADE_SLIDE;
    panel->m_fileBox->m_slide = c_Vector2::m_new2(-800, 0);
    panel->m_fileBox->m_fadeSpeed = 0.3f;
    panel->m_fileBox->p_Hide();
    panel->m_folderTooltip = c_ZelGuiTooltip::m_new(panel->m_fileBox, 500, nullptr);
    panel->m_folderTooltip->m_layerName = "tooltips";
    panel->m_folderTooltip->p_AddTitle("Data Directory");
    panel->m_folderTooltip->p_AddDesc("Choose the file directory for recordings.", nullptr);
    // This line starts empty and is kept because p_SetTargetDir writes the chosen folder into it.
    panel->m_folderLine = panel->m_folderTooltip->p_AddDesc("", nullptr);
    panel->m_folderTooltip->p_SnapToTop();
    panel->m_folderTooltip->p_Hide();

    panel->m_openSound = c_Asset::m_sfx("sfx/ui/OPEN_CASE_01.ogg");
    panel->m_startSound = c_Asset::m_sfx("sfx/ui/CASSETTE_RATTLE_25.ogg");
    panel->m_stopSound = c_Asset::m_sfx("sfx/ui/MECHANISM_04.ogg");
    panel->m_folderSound = c_Asset::m_sfx("sfx/ui/LOAD_CASSETTE_02.ogg");
    panel->m_loopSound = c_Asset::m_sfx("sfx/ui/TAPE_LOOP_02.ogg");

    // The folder comes before the name: p_GenerateFileName looks for a free number in m_targetDir.
    // Both also need the labels made above, whose text and width they set.
    panel->p_SetTargetDir(bb_globals_PATH_SAVE + m_FOLDER);
    panel->p_GenerateFileName();
    return panel;
}

// A panel destroyed while recording still closes its file. It does so without p_Stop, so there is
// no sound or message on screen, and only a failure is logged.
c_NeuronRecordingPanel::~c_NeuronRecordingPanel() {
    if (m_stream && !p_CloseStream())
        bb_printlog_PrintLog("ERROR: the recording '" + m_targetDir + m_fileName +
                             "' could not be written fully: " + m_writeFailure);
}

// ---------------------------------------------------------------- names

std::string c_NeuronRecordingPanel::m_FirstChars(const std::string& text, int32_t n) {
    // Counts UTF-8 characters, not bytes, so a cut never splits one. For "né" (6E C3 A9) and n =
    // 2, the first round moves to 1; the lead byte C3 gives length 2, so the second moves to 3 and
    // both letters stay. A byte that is no valid lead counts as one character, so the loop moves
    // on even in broken text.
    size_t at = 0;
    for (int32_t count = 0; at < text.size() && count < n; ++count) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        size_t end = at + 1;
        // Only continuation bytes belong to the character; a broken one ends early.
        while (end < text.size() && end < at + length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        at = end;
    }
    return text.substr(0, at);
}

// Makes text fit for a file name: ASCII letters, digits, '_' and '-' stay, and any other character
// becomes a single '_'. "a é.b" gives "a___b", as the second byte of é is skipped. Slashes and
// dots go too, so a piece's name cannot lead out of the target folder.
std::string c_NeuronRecordingPanel::m_FileSafe(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // the rest of a character already replaced
        const bool keep = std::isalnum(c) && c < 0x80;
        out += keep || c == '_' || c == '-' ? static_cast<char>(c) : '_';
    }
    return out;
}

// Drops commas and control characters, line ends among them, since the fields are written without
// quotes and either would shift the columns or rows. Bytes from 0x80 up pass, so accented names
// stay readable in the header.
std::string c_NeuronRecordingPanel::m_CsvSafe(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ',' || c < 0x20 || c == 0x7F) continue;
        out += ch;
    }
    return out;
}

// A negative time shows as "0:00" and part seconds are cut off: 9400 ms gives 9 and so "0:09". The
// minute is a fixed 0, so the text fits only lengths below 60 seconds.
std::string c_NeuronRecordingPanel::m_TimerText(int32_t elapsedMs) {
    const int32_t seconds = std::max(elapsedMs, 0) / 1000;
    return "0:" + std::string(seconds < 10 ? "0" : "") + bb_text_FromInt(seconds);
}

std::string c_NeuronRecordingPanel::p_GetBiobitRecordingName(const c_Biobit& bit) const {
    // The cell's name comes from the id of its soma, so pieces of one cell share the part after
    // the dash. A piece with no cell or no soma uses its own id.
    c_Biobit* soma = bit.m_cell ? bit.m_cell->p_GetSoma() : nullptr;
    const std::string cell = c_CellNameData::m_Get(soma ? soma->m_id : bit.m_id);
    return m_FirstChars(bit.m_name, m_NAME_CHARS) + "-" + cell;
}

std::string c_NeuronRecordingPanel::p_GetBranchRecordingName(const c_Branch& part) const {
    return part.m_limb ? m_FirstChars(part.m_limb->m_name, m_LIMB_CHARS) : "";
}

// Returns the first part of the selected limb, not the branch that was picked, so a click anywhere
// on a limb tracks the same body. Returns null when the workshop, body window, limb tool or
// selection is absent, or the limb has no parts.
c_Branch* c_NeuronRecordingPanel::p_BodySelection() const {
    if (!m_editor || !m_editor->m_workshop) return nullptr;
    auto* body = dynamic_cast<c_BodyWindow*>(m_editor->m_workshop->m_bodyEditor.get());
    if (!body || !body->m_limbTool) return nullptr;
    c_Branch* branch = body->m_limbTool->p_SelectedBranch();
    if (!branch || !branch->m_limb || branch->m_limb->m_parts.empty()) return nullptr;
    return branch->m_limb->m_parts.front();
}

void c_NeuronRecordingPanel::p_CreatureReplaced() {
    // The stop comes first so that the file is closed before its pieces are let go. It leaves the
    // state at m_OPEN, so the last line makes a new name after a broken-off recording as well; a
    // closed bar gets its name in p_Open4.
    if (m_recorderState == m_RECORDING) p_Stop();
    m_recordedBits.clear();
    m_trackedPart.reset();
    if (m_recorderState == m_OPEN) p_GenerateFileName();
}

std::string c_NeuronRecordingPanel::p_NameFor(int32_t k) const { return m_stem + bb_text_FromInt(k) + ".csv"; }

// Takes the editor's present selection as the pieces to record and names the file after them. It
// must not run during a recording, as it would change the columns under the rows already written.
void c_NeuronRecordingPanel::p_GenerateFileName() {
    bb_printlog_PrintLog("generating file name");
    m_recordedBits.clear();
    if (!m_editor || m_editor->m_selectedBits.empty()) {
        // An empty stem marks the default name, which has no number to count up: p_Record then
        // fails on a taken name instead of trying the next.
        m_stem.clear();
        m_fileName = m_DEFAULT_NAME;
    } else {
        m_recordedBits = m_editor->m_selectedBits;
        // Without a limb selected the part tracked before is kept; it is let go in
        // p_CreatureReplaced and on a right click in p_Update2.
        if (c_Branch* root = p_BodySelection()) m_trackedPart = bb_Self(root);
        m_stem.clear();
        for (const Ref<c_Biobit>& bit : m_recordedBits) m_stem += m_FileSafe(p_GetBiobitRecordingName(*bit)) + "_";
        if (Ref<c_Branch> part = m_trackedPart.lock()) m_stem += m_FileSafe(p_GetBranchRecordingName(*part)) + "_";
        // With the stem "A-b_" and "A-b_1.csv" already in the folder, k stops at 2 and the name is
        // "A-b_2.csv". This is only a proposal: the file is not created until p_Record, which
        // checks again.
        int32_t k = 1;
        while (k < INT_MAX && recorderEntryExists(m_targetDir + p_NameFor(k))) ++k;
        m_fileName = p_NameFor(k);
    }
    p_Resize();
}

void c_NeuronRecordingPanel::p_Resize() {
    if (!m_fileLabel) return;
    m_fileLabel->p_SetText2(m_fileName, -1);
    // The width is the left inset, the text and the room for the folder icon: a 200 px name gives
    // 14 + 200 + 40 = 254, with the icon at 234. Call this after each change of m_fileName, or the
    // box keeps the old text and size.
    const float width = kRecorderFileInset + m_fileLabel->m_size->p_x() + kRecorderFolderRoom;
    m_fileBox->m_size->p_x2(width);
    m_folderIcon->p_SetPosition2(width - kRecorderFolderInset, 0);
    m_size->p_x2(m_timerBox->m_size->p_x() + m_recordButton->m_size->p_x() + width);
}

// Sets the folder for the next recording; an empty choice means the default folder under the save
// path. The result always ends in '/', because paths are built by plain joining: "data\runs"
// becomes "data/runs/".
void c_NeuronRecordingPanel::p_SetTargetDir(const std::string& chosen) {
    std::string folder = chosen;
    if (folder.empty()) {
        const std::string fallback = bb_globals_PATH_SAVE + m_FOLDER;
        // realpath gives null when the folder does not exist, and the unresolved path is used
        // then. Its result is allocated with malloc, hence the free, which does nothing on null.
        char* real = ::realpath(fallback.c_str(), nullptr);
        folder = real ? real : fallback;
        std::free(real);
    }
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/') folder += "/";
    m_targetDir = folder;
    p_ShowMessage("Set data dir to '" + folder + "'");
    if (m_folderLine) {
        m_folderLine->p_SetText2(folder, -1);
        m_folderTooltip->m_size->p_x2(
            std::max(kRecorderTipMinWidth, m_folderLine->m_size->p_x() + kRecorderTipPadding));
    }
    bb_printlog_PrintLog("Set target dir path: '" + folder + "'");
}

void c_NeuronRecordingPanel::p_OpenFileRequester() {
    bb_printlog_PrintLog("Opening file requester, starting at: '" + m_targetDir + "'");
    // An empty answer, from a cancelled dialog or with no requester set, leaves the folder as it
    // was. The file name is not remade for a new folder here; if it is taken there, p_Record moves
    // on to a free number.
    const std::string folder = m_requestDir ? m_requestDir(m_DIALOG_TITLE, m_targetDir) : "";
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Update();
    recorderSound(m_folderSound, 0.25f);
    if (folder.empty()) {
        bb_printlog_PrintLog("   No directory chosen");
        return;
    }
    bb_printlog_PrintLog("   Directory chosen : " + folder);
    p_SetTargetDir(folder);
}

void c_NeuronRecordingPanel::p_ShowMessage(const std::string& text) {
    m_shownText = text;
    if (bb_gamewindows_game && bb_gamewindows_game->m_level) bb_gamewindows_game->m_level->p_ShowDebugText(text);
}

// ---------------------------------------------------------------- states

void c_NeuronRecordingPanel::p_SetIcon(const std::string& path, float scale) {
    if (!m_stateIcon) return;
    m_stateIcon->p_SetImage2(path);
    if (m_stateIcon->m_scale != scale) m_stateIcon->p_Resize3(scale);
}

void c_NeuronRecordingPanel::p_Open4() {
    m_recorderState = m_OPEN;
    recorderSound(m_openSound, 0.25f);
    m_recordTooltip->p_GetTitleLabel()->p_SetText2(m_START_TITLE, -1);
    p_GenerateFileName();
    m_timerBox->m_shown = false;
    m_fileBox->m_shown = true;
}

// p_Stop has to run first: it sets the state to m_OPEN and shows the file box, and the lines after
// it undo both. p_Update2 calls this on every update while the bar is hidden, so it must stay
// quiet when nothing is being recorded.
void c_NeuronRecordingPanel::p_Close() {
    p_Stop();
    m_recorderState = m_CLOSED;
    m_recordTooltip->p_GetTitleLabel()->p_SetText2(m_OPEN_TITLE, -1);
    m_timerBox->m_shown = false;
    m_fileBox->m_shown = false;
}

// Ends in the open state from wherever it is called. Sound, message and log depend on m_stream, so
// a call without a running file only resets the look; p_Record uses that after a failed start.
void c_NeuronRecordingPanel::p_Stop() {
    m_recorderState = m_OPEN;
    m_recordButton->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    m_stateIcon->m_color->p_Set15(1, 1, 1);
    if (m_stream) {
        // Only the tape loop this recording started stops; other "gui"
        // sounds play on.
        if (m_loopChannel >= 0) {
            auto group = c_SoundGroup::m_groupList.find(m_SOUND_GROUP);
            if (group != c_SoundGroup::m_groupList.end()) {
                // The channel number alone is not enough: another sound may have taken the channel
                // since. It is stopped only if the group still lists the tape loop on it.
                auto playing = group->second->m_channelSounds.find(m_loopChannel);
                if (playing != group->second->m_channelSounds.end() && playing->second == m_loopSound) {
                    bb_audio_StopChannel(m_loopChannel);
                    group->second->m_channelSounds.erase(playing);
                }
            }
            m_loopChannel = -1;
        }
        recorderSound(m_stopSound, 0.5f);
        bb_printlog_PrintLog("Closing recording file stream.");
        // The order matters: p_CloseStream notes which file was written, and p_FileStillThere
        // compares the path with it. Three ends follow: saved, written but gone from its path, or
        // not written fully.
        if (p_CloseStream() && p_FileStillThere()) {
            p_ShowMessage("Saved '" + m_fileName + "'");
        } else if (m_writeFailure.empty()) {
            // Every line went into a file no folder holds any more: removed
            // with its folder (or alone) while the recording ran, it is gone
            // once closed.
            const std::string why = recorderFolderExists(m_targetDir)
                                        ? "its file was removed or replaced while recording"
                                        : "its folder was removed while recording";
            bb_printlog_PrintLog("ERROR: the recording '" + m_targetDir + m_fileName + "' was lost: " + why);
            p_ShowMessage("Recording '" + m_fileName + "' was lost: " + why + ".");
        } else {
            // What reached the disc stays: a recording cut short is still
            // worth reading, so long as nobody takes it for a whole one.
            bb_printlog_PrintLog("ERROR: the recording '" + m_targetDir + m_fileName +
                                 "' could not be written fully: " + m_writeFailure +
                                 "; the file holds what was written before");
            p_ShowMessage("Recording '" + m_fileName + "' could not be written fully; the log says why");
        }
    }
    m_timerBox->m_shown = false;
    m_fileBox->m_shown = true;
}

// On success the stream owns the descriptor and fclose closes it too. On failure the descriptor
// stays with the caller, which is why p_Record closes it itself.
std::FILE* c_NeuronRecordingPanel::m_FdOpenForWriting(int fd) { return ::fdopen(fd, "w"); }

bool c_NeuronRecordingPanel::p_CloseStream() {
    std::FILE* stream = m_stream;
    // Cleared before anything can fail, so the stream is closed only once, and a second call just
    // reports the result already known. Each step below runs even after a failure, but only the
    // first reason is kept.
    m_stream = nullptr;
    if (!stream) return m_writeFailure.empty();
    errno = 0;
    if (std::fflush(stream) != 0 && m_writeFailure.empty())
        m_writeFailure = errno ? std::strerror(errno) : "the last lines would not go in";
    // A disc that takes the lines into its cache may still find no room for
    // them; a stream on no file of its own (fileno -1) or a file that cannot
    // be synced (EINVAL, EROFS for special files) has nothing more to tell.
    const int fd = ::fileno(stream);
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && m_writeFailure.empty())
        m_writeFailure = std::strerror(errno);
    // Which file the lines went into, to see after the close whether the
    // path still leads to it.
    struct stat written {};
    // This has to be read before fclose, which takes the descriptor away.
    m_fileKnown = fd >= 0 && ::fstat(fd, &written) == 0;
    m_fileDevice = m_fileKnown ? static_cast<uint64_t>(written.st_dev) : 0;
    m_fileInode = m_fileKnown ? static_cast<uint64_t>(written.st_ino) : 0;
    errno = 0;
    if (std::fclose(stream) != 0 && m_writeFailure.empty())
        m_writeFailure = errno ? std::strerror(errno) : "closing it failed";
    return m_writeFailure.empty();
}

// Creates the file, writes the header and starts the clock. It does nothing while a recording runs
// or when the folder or name is empty.
void c_NeuronRecordingPanel::p_Record() {
    if (m_targetDir.empty() || m_fileName.empty() || m_recorderState == m_RECORDING) return;
    m_recorderState = m_RECORDING;
    recorderSound(m_startSound, 0.5f);
    m_recordButton->m_color->p_Set19(*bb_globals_GUI_HIGHLIGHT_SALMON);
    m_stateIcon->m_color->p_Set17(*bb_globals_GUI_BLACK);

    // Created new, never through a link and never over an existing file; a
    // name taken since it was made moves on to the next number.
    int fd = -1;
    std::string path = m_targetDir + m_fileName;
    for (int32_t k = 1, tries = 0; tries < m_MAX_TRIES; ++tries) {
        // O_EXCL makes the check and the creation one step, so no other program can slip a file in
        // between. Only a taken name (EEXIST) leads to another try; any other error, such as a
        // missing folder, ends the loop at once.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST || m_stem.empty()) break;
        while (recorderEntryExists(m_targetDir + p_NameFor(k))) ++k;
        // If "A-b_1.csv" was taken after the name was made, k goes from 1 to 2 and "A-b_2.csv" is
        // tried next. m_fileName changes along with the path, as the messages and p_FileStillThere
        // build on it.
        m_fileName = p_NameFor(k);
        path = m_targetDir + m_fileName;
    }
    m_writeFailure.clear();
    if (fd >= 0) {
        m_stream = m_openStream ? m_openStream(fd) : nullptr;
        if (!m_stream) ::close(fd);
    }
    // A file made here that cannot take its header is no recording: it goes
    // again, and the start fails as a creation that failed.
    if (m_stream && !p_WriteLine(p_HeaderLine())) p_CloseStream();
    if (!m_stream) {
        // A descriptor here means that this call created the file, so the unlink removes only its
        // own leftover. After a failed open fd is negative, and a file that was already there is
        // left alone. The number itself may be closed by now and serves only as a mark.
        if (fd >= 0) ::unlink(path.c_str());
        p_ShowMessage("Could not create file '" + path + "'");
        bb_printlog_PrintLog("ERROR in creating file '" + path + "'");
        p_Stop();
        p_Resize();
        return;
    }
    bb_printlog_PrintLog("Started neuron recording.");
    m_startTime = c_TimeKeeper::m_main ? c_TimeKeeper::m_Current() : 0;
    m_lastValues.clear();
    // One value per piece, in the order of m_recordedBits. They give p_UpdateRecording something
    // to write for a piece that has no sample of its own yet.
    for (const Ref<c_Biobit>& bit : m_recordedBits) m_lastValues.push_back(bit ? bit->m_voltage : 0.0f);
    m_loopChannel = c_SoundGroup::m_Play(m_loopSound, m_SOUND_GROUP, 0.25f, true, false);
    p_Resize();
    m_timerBox->m_shown = true;
    m_fileBox->m_shown = false;
}

// Compares device and inode, not just the name, so a different file put under the same path does
// not pass for the recording. lstat keeps a link placed there from passing as well.
bool c_NeuronRecordingPanel::p_FileStillThere() const {
    // A stream on no file of its own has nothing to compare.
    if (!m_fileKnown) return true;
    struct stat now {};
    return ::lstat((m_targetDir + m_fileName).c_str(), &now) == 0 &&
           static_cast<uint64_t>(now.st_dev) == m_fileDevice && static_cast<uint64_t>(now.st_ino) == m_fileInode;
}

// The columns must keep the order that p_UpdateRecording writes: time, one voltage per piece, then
// the two velocities if a part is tracked. Every field, the last included, ends with a comma in
// the header and the rows alike.
std::string c_NeuronRecordingPanel::p_HeaderLine() const {
    std::string line = "time (sec),";
    for (const Ref<c_Biobit>& bit : m_recordedBits) line += m_CsvSafe(p_GetBiobitRecordingName(*bit)) + " (mv),";
    if (Ref<c_Branch> part = m_trackedPart.lock()) {
        const std::string limb = m_CsvSafe(p_GetBranchRecordingName(*part));
        line += limb + " linear velocity," + limb + " angular velocity,";
    }
    return line + m_NEWLINE;
}

bool c_NeuronRecordingPanel::p_WriteLine(const std::string& line) {
    if (!m_stream) return false;
    errno = 0;
    // Flushing after each line makes a full disc show up at the line that failed, and leaves the
    // earlier rows in the file if the program ends suddenly.
    if (std::fwrite(line.data(), 1, line.size(), m_stream) == line.size() && std::fflush(m_stream) == 0) return true;
    if (m_writeFailure.empty()) m_writeFailure = errno ? std::strerror(errno) : "a line would not go in";
    return false;
}

void c_NeuronRecordingPanel::p_UpdateRecording() {
    if (!m_stream) {
        bb_printlog_PrintLog(m_APPEND_ERROR);
        p_Stop();
        return;
    }
    if (m_recordedBits.empty() || !m_recordedBits.front()) return;
    // The first piece sets the number of rows for this update. If it is dead or has no samples, no
    // rows are written, whatever the other pieces hold.
    const size_t n = m_recordedBits.front()->m_dead ? 0 : m_recordedBits.front()->m_voltageHistory.size();
    if (n == 0) return;
    const int32_t now = c_TimeKeeper::m_main ? c_TimeKeeper::m_Current() : 0;
    const float delta = c_TimeKeeper::m_FrameMs();
    // The samples are spread over the frame just past, in whole milliseconds. With now = 5000, a
    // 16 ms frame, 4 samples and a start at 3000, base is 4984 and step 4, so the rows read 1.984,
    // 1.988, 1.992 and 1.996 seconds.
    const auto base = static_cast<int32_t>(static_cast<float>(now) - delta);
    const auto step = static_cast<int32_t>(delta / static_cast<float>(n));
    Ref<c_Branch> part = m_trackedPart.lock();
    // The body is read once per update, so all rows of one update carry the same two values. The
    // speed is a length and never negative, while the turn keeps its sign. A destroyed part, or
    // one without a body, gives zeros and keeps its columns.
    float speed = 0, turn = 0;
    if (part && !part->m_destroyed && part->m_body) {
        speed = part->m_body->GetLinearVelocity().Length();
        turn = part->m_body->GetAngularVelocity();
    }
    m_lastValues.resize(m_recordedBits.size(), 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const float seconds = static_cast<float>(base + static_cast<int32_t>(i) * step - m_startTime) / 1000.0f;
        std::string line = bb_text_FromFloat(seconds) + ",";
        for (size_t b = 0; b < m_recordedBits.size(); ++b) {
            const c_Biobit* bit = m_recordedBits[b].get();
            // A piece that is missing, dead or short of samples repeats its last value instead of
            // leaving its field out, which would shift the columns after it.
            if (bit && !bit->m_dead && i < bit->m_voltageHistory.size()) m_lastValues[b] = bit->m_voltageHistory[i];
            line += bb_text_FromFloat(m_lastValues[b]) + ",";
        }
        if (part) line += bb_text_FromFloat(speed) + "," + bb_text_FromFloat(turn) + ",";
        // The stop says what failed.
        if (!p_WriteLine(line + m_NEWLINE)) {
            p_Stop();
            return;
        }
    }
}

// ---------------------------------------------------------------- update and draw

void c_NeuronRecordingPanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    const bool panelsOpen = m_editor && m_editor->p_IsDetailPanelOpen();
    // Turning the setting off or closing the detail panel also ends a running recording, through
    // p_Close, and its file is kept.
    if (c_Options::m_Check(m_SETTING) && panelsOpen) {
        m_shown = true;
    } else {
        m_shown = false;
        p_Close();
    }
    const float canvasHeight = canvas ? canvas->m_size->p_y() : static_cast<float>(bb_app_DeviceHeight());
    m_position->p_y2(canvasHeight - m_TRACE_PANEL_HEIGHT - m_HEIGHT);

    // This relies on the order of the state values: closed and open lie at or below m_OPEN,
    // recording above it.
    m_recordTooltip->m_shown = m_recorderState <= m_OPEN && recorderHovered(m_recordButton);
    m_folderTooltip->m_shown = recorderHovered(m_fileBox);
    m_timerBox->p_Update2(canvas);
    m_recordButton->p_Update2(canvas);
    m_fileBox->p_Update2(canvas);
    m_fileLabel->p_Update2(canvas);
    m_folderIcon->p_Update2(canvas);
    m_recordTooltip->p_Update2(canvas);
    m_folderTooltip->p_Update2(canvas);

    if (m_recorderState == m_RECORDING) {
        p_SetIcon(m_ICON_STOP, 0.66f);
        const int32_t elapsed = (c_TimeKeeper::m_main ? c_TimeKeeper::m_Current() : 0) - m_startTime;
        m_timerLabel->p_SetText2(m_TimerText(elapsed), -1);
        // Rows are written before the limit and the button are checked, so the samples of the last
        // update still reach the file. The call can stop the recording itself after a failed
        // write, hence the state check in both lines below.
        p_UpdateRecording();
        if (m_recorderState == m_RECORDING && elapsed >= m_LIMIT_MS) p_Stop();
        if (m_recorderState == m_RECORDING && recorderPressed(m_recordButton)) p_Stop();
    } else if (m_recorderState == m_OPEN) {
        p_SetIcon(m_ICON_PLAY, 0.66f);
        // A press that has just stopped a recording does not get here in the same update, so it
        // cannot start the next one at once. The right button is asked first: with both held, the
        // bar closes.
        if (recorderPressed(m_recordButton)) {
            if (c_Cursor::m_right().p_HeldOrTapped()) p_Close();
            else if (c_Cursor::m_left().p_HeldOrTapped()) p_Record();
        } else {
            const c_InputButton& left = c_Cursor::m_left();
            const c_InputButton& right = c_Cursor::m_right();
            // Any click may have changed the selection in the editor, so both the press and the
            // release of either button make the name again.
            const bool rightMoved = right.p_WentDown() || right.p_WentUp();
            if (left.p_WentDown() || left.p_WentUp() || rightMoved) {
                p_GenerateFileName();
                if (rightMoved) m_trackedPart.reset();
            }
            if (recorderPressed(m_fileBox)) p_OpenFileRequester();
        }
    } else {
        p_SetIcon(m_ICON_RECORD, 1.0f);
        if (recorderPressed(m_recordButton)) p_Open4();
    }
    if (recorderHovered(m_fileBox) || recorderHovered(m_recordButton)) c_Cursor::m_SetBusy();
}

void c_NeuronRecordingPanel::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    m_timerBox->p_Draw4(layer);
    m_fileBox->p_Draw4(layer);
    m_fileLabel->p_Draw4(layer);
    m_folderIcon->p_Draw4(layer);
    // Drawn after the timer and file boxes so that it covers them while they slide in from the
    // left.
    m_recordButton->p_Draw4(layer);
    Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    // The tips go to their own layer if the canvas has one; without a canvas or such a layer they
    // are drawn with the rest of the bar.
    Ref<c_DrawLayer> tips = canvas ? canvas->p_GetLayer("tooltips") : nullptr;
    if (!tips) tips = layer;
    m_recordTooltip->p_Draw4(tips);
    m_folderTooltip->p_Draw4(tips);
}
