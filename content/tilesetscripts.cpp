#include "content/tilesetscripts.h"

#include "content/hostutil.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "scene2d/asset.h"
#include "scene2d/functions.h"
#include "script/mathlib.h"
#include "script/scope.h"

namespace {

// The number of a value: a number as it is, a text read as a decimal number
// (0 when it does not begin with one).
float numberOf(const Ref<c_VMValue>& v) {
    if (!v) return 0.0f;
    if (v->m_kind == c_VMValue::m_Float) return v->m_number;
    if (v->m_kind == c_VMValue::m_String) return static_cast<float>(bb_text_ToNumber(v->m_text));
    return 0.0f;
}

}  // namespace

Ref<c_TilesetDelegate> c_TilesetDelegate::m_Instance() {
    if (!m_main) m_main = bb_New<c_TilesetDelegate>();
    return m_main;
}

Ref<c_VMValue> c_TilesetDelegate::p_Exec2(c_VMScope*, const c_VMArgs&) { return c_VMValue::m_CreateObject(m_host); }

Ref<c_TilesetScriptInterface> c_TilesetScriptInterface::m_new(c_TileCollector* tileset) {
    auto host = bb_New<c_TilesetScriptInterface>();
    if (!tileset) return host;
    host->m_tileset = tileset;
    const std::string name = tileset->p_TilesetName();
    const std::string path = bb_data_JoinChecked("tilesets", bb_functions_StripExt(name) + ".mc");
    host->m_source = path.empty() ? "" : c_Asset::m_txt(path);
    if (host->m_source.empty()) {
        // Compiling the entry call alone would end the game on an undeclared
        // function: the tileset is skipped instead.
        bb_printlog_PrintLog("ERROR: tileset '" + name + "' not found!");
        host->m_tileset = nullptr;
        return host;
    }
    // The tilesets are the game's own scripts, compiled as read. They run
    // with the checks of outside scripts so that a faulty one (a syntax
    // error, a wrong argument count) skips its tileset with a logged line
    // instead of ending the game.
    std::string error;
    host->m_scope = bb_contenthost_Compile(host->m_source + "initialize();", true, &error);
    if (!host->m_scope) {
        bb_printlog_PrintLog("ERROR: tileset script '" + name + "' skipped: " + error);
        host->m_tileset = nullptr;
        return host;
    }
    Ref<c_TilesetDelegate> delegate = c_TilesetDelegate::m_Instance();
    host->m_scope->p_Register("registertileset", delegate);
    delegate->m_host = host;
    host->m_ok = bb_contenthost_Run(host->m_scope, true, &error);
    // The tileset is only borrowed for the run, and the delegate lets go of
    // the host so that nothing refers to either afterwards.
    delegate->m_host = nullptr;
    host->m_tileset = nullptr;
    if (!host->m_ok) bb_printlog_PrintLog("ERROR: tileset script '" + name + "' skipped: " + error);
    return host;
}

Ref<c_VMValue> c_TilesetScriptInterface::p_VMGet(c_VMScope*, const std::string& name) {
    auto it = m_currentProperties.find(bb_text_ToLower(name));
    return c_VMValue::m_CreateString(it == m_currentProperties.end() ? "" : it->second);
}

void c_TilesetScriptInterface::p_VMSet(c_VMScope*, const std::string& name, const Ref<c_VMValue>& value) {
    // Only text is kept: numeric properties are written as strings.
    const std::string text = value && value->m_kind == c_VMValue::m_String ? value->m_text : "";
    m_currentProperties[bb_text_ToLower(name)] = bb_text_ToLower(text);
}

Ref<c_VMValue> c_TilesetScriptInterface::p_VMCall(c_VMScope*, const std::string& name, const c_VMArgs& arguments) {
    if (name == "newTileBatch") {
        bb_mcbfunc_EnsureParamLength(arguments, 1, 1, "tileset.newTileBatch");
        m_currentBatch = bb_text_ToLower(bb_contenthost_Text(arguments, 0));
        m_currentProperties.clear();
    } else if (name == "add") {
        bb_mcbfunc_EnsureParamLength(arguments, 1, 2, "tileset.add");
        p_Add(arguments);
    } else {
        bb_printlog_PrintLog("===== ERROR: No context for calling '" + name + "' found in internal object");
    }
    return c_VMValue::m_CreateNull();
}

void c_TilesetScriptInterface::p_Add(const c_VMArgs& arguments) {
    const std::string file =
        arguments.empty() || !arguments[0] || arguments[0]->m_kind != c_VMValue::m_String ? "" : arguments[0]->m_text;
    if (!m_currentProperties.count("scale")) m_currentProperties["scale"] = "1.0";
    const std::string remembered = m_currentProperties["scale"];
    if (arguments.size() > 1) m_currentProperties["scale"] = bb_text_FromFloat(numberOf(arguments[1]));
    if (m_tileset) m_tileset->p_CollectTile(m_currentBatch, file, m_currentProperties);
    m_currentProperties["scale"] = remembered;
}
