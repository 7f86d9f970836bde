// The tools of the room editor (editors/mapeditwindow.h). Every tool derives
// from c_MapTool, which ties it to the editor: the editor updates every tool
// once per update in its list order, telling each whether it is the current
// tool, and draws each once per frame on the layer "main_forefront". A tool
// that changes the room model marks the editor's update as changed; it never
// pushes undo steps itself.
//
// Clicks reach a tool only while the cursor is over the room and no widget
// has claimed it (p_IsOnMap). Positions are in pixels of the room (the
// canvas layers "main" and "static").
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "gui/zelguielement.h"
#include "levels/roomvoronoi.h"

class c_CreatureSelectButton;
class c_DishEngine;
class c_DrawLayer;
class c_MapEditWindow;
class c_Room;
class c_RoomCreature;
class c_RoomCurrentPoint;
class c_RoomGenerator;
class c_RoomTile;
class c_RoomWaterCurrent;
class c_Tileset;
class c_VoronoiPolygon;
class c_ZelCanvas;
class c_ZelGuiCheckbox;
class c_ZelGuiLabel;
class c_ZelGuiMenubar;
class c_ZelGuiShape;
class c_ZelGuiSlider;
class c_ZelGuiTextBox;
class c_ZelGuiTextColumn;
class c_ZelSprite;

class c_MapTool : public c_Object {
public:
    // A point is on the room when it lies this far inside its edges.
    static constexpr float m_MAP_MARGIN = 1.1f;
    // Tools put sites only this many tiles inside the room's sides, where a
    // new room's inner sites lie: a site nearer a side, among the border
    // cells, leaves cells along it whose walls cannot be built, and one past
    // a side makes a room its own reader refuses.
    static constexpr float m_SITE_MARGIN_TILES = c_RoomGeneratorVoronoi::m_INNER_MARGIN;
    static constexpr int32_t m_KEY_TAB = 9;
    static constexpr int32_t m_KEY_SHIFT = 16;

    // The editor; it owns its tools and outlives them.
    c_MapEditWindow* m_window = nullptr;

    virtual void p_Init22(c_MapEditWindow* window);
    virtual void p_Update7(bool active) = 0;
    virtual void p_Draw10(bool active) = 0;

    t_GuiList& p_guiList() const;
    const Ref<c_ZelCanvas>& p_canvas() const;
    c_DishEngine* p_dish() const;
    c_Room* p_room() const;
    c_RoomGenerator* p_roomGenerator() const;
    c_VoronoiPolygon* p_mouseoverTile() const;
    Ref<c_DrawLayer> p_forelayer() const;
    // Not busy, over the room and over a cell.
    bool p_IsOnMap() const;
    // A site may go there (m_SITE_MARGIN_TILES).
    bool p_IsSitePlace(const c_Vector2& at) const;
    // The cursor on the layer "main".
    c_Vector2 p_Cursor() const;
};

class c_MapToolTerrain : public c_MapTool {
public:
    // Brush radii: seven values from 25 through 100 to 200 pixels.
    static constexpr int32_t m_BRUSH_STEPS = 7;
    static constexpr float m_BRUSH_LOW = 25.0f;
    static constexpr float m_BRUSH_MID = 100.0f;
    static constexpr float m_BRUSH_HIGH = 200.0f;
    // The ring: one point per this many pixels of radius, at least this many.
    static constexpr int32_t m_RING_SPACING = 20;
    static constexpr int32_t m_RING_MIN = 3;

    Ref<c_ZelGuiSlider> m_brushSlider;
    int32_t m_brushRadius = 100;

    static Ref<c_MapToolTerrain> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // One stroke at the cursor: fills (true) or clears.
    void p_PaintTerrain(bool fill);
    // The same at a given centre (tests paint without a mouse).
    void p_PaintTerrainAt(const c_Vector2& centre, bool fill);
    // The brush points of a stroke: a ring of n points at half the radius,
    // each shifted by up to a tenth of the radius, then the centre. Draws
    // from the program-wide random generator.
    static std::vector<c_Vector2> m_BrushPoints(const c_Vector2& centre, int32_t radius);
};

class c_MapToolTile : public c_MapTool {
public:
    static constexpr int32_t m_MODE_SOLID = 0;
    static constexpr int32_t m_MODE_BACKGROUND = 1;
    static constexpr int32_t m_MODE_POINTS = 2;
    static constexpr int32_t m_KEY_1 = 49;
    static constexpr int32_t m_KEY_2 = 50;
    static constexpr int32_t m_KEY_3 = 51;
    // A right click in Points mode removes a point this close.
    static constexpr float m_POINT_REACH = 12.0f;

    Ref<c_ZelGuiMenubar> m_modeBar;
    Ref<c_ZelGuiElement> m_solidIcon;
    Ref<c_ZelGuiElement> m_backgroundIcon;
    Ref<c_ZelGuiElement> m_pointsIcon;

    static Ref<c_MapToolTile> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // The selected mode icon's index (-1 without one).
    int32_t p_Mode() const;
    void p_PaintCell(c_VoronoiPolygon& cell, int32_t mode, bool fill);
    void p_PointsClick(const c_Vector2& at, bool add);
};

class c_MapToolMarkers : public c_MapTool {
public:
    static constexpr int32_t m_NAME_CHARS = 10;
    static inline const std::string m_CAPTION = "Marker: ";
    static inline const std::string m_IMAGE = "gfx/menus/icon_markers.png";

    Ref<c_ZelGuiLabel> m_markerLabel;
    Ref<c_ZelGuiTextBox> m_nameBox;

    static Ref<c_MapToolMarkers> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // The name box is shown and takes typed text.
    bool p_Typing() const;
    // Places the box's name on the cell, or copies the cell's marker's name.
    void p_ClickCell(c_VoronoiPolygon& cell);
    void p_RemoveAt(c_VoronoiPolygon& cell);
    // Holds the keyboard for the box while it takes typed text, else lets
    // it go when the box held it.
    void p_SyncFocus();
};

class c_MapToolCreatures : public c_MapTool {
public:
    static constexpr float m_REACH = 25.0f;
    static inline const std::string m_EGG_CAPTION = "Start as egg";

    Ref<c_CreatureSelectButton> m_selectButton;
    Ref<c_ZelGuiCheckbox> m_eggCheckbox;
    Ref<c_RoomCreature> m_hoveredCreature;

    static Ref<c_MapToolCreatures> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // Places the creature of the file name at the point; false (with a
    // message) when its file cannot be read.
    bool p_PlaceCreature(const std::string& name, bool egg, const c_Vector2& at);
    // The placed creature nearest the point within reach, or null.
    Ref<c_RoomCreature> p_CreatureNear(const c_Vector2& at) const;
    void p_RemoveCreature(const Ref<c_RoomCreature>& creature);
};

class c_MapToolCurrents : public c_MapTool {
public:
    static constexpr float m_RIM_WIDTH = 4.0f;
    static constexpr float m_RIM_FRACTION = 0.85f;
    // A point is never narrower than this.
    static constexpr float m_MIN_WIDTH = 1.0f;
    static constexpr float m_NEW_WIDTH = 24.0f;
    static inline const std::string m_HINT = "Click & hold to create water paths.";

    Ref<c_ZelGuiLabel> m_hintLabel;
    Ref<c_RoomCurrentPoint> m_selectedPoint;
    Ref<c_RoomCurrentPoint> m_hoveredPoint;
    Ref<c_RoomCurrentPoint> m_draggedPoint;
    Ref<c_RoomCurrentPoint> m_resizedPoint;
    float m_rimWidth = m_RIM_WIDTH;
    float m_rimFraction = m_RIM_FRACTION;

    static Ref<c_MapToolCurrents> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // The first current of the model holding the point, or null.
    Ref<c_RoomWaterCurrent> p_GetWaterCurrentForPoint(const c_RoomCurrentPoint* point) const;
    // The selected point is the last point of its current.
    bool p_CanMakeNewPoint() const;
    // Where a click at distance d of a point of width w starts resizing.
    float p_RimStart(float width) const;
    // The point under the position (within its width), nearest first.
    Ref<c_RoomCurrentPoint> p_PointAt(const c_Vector2& at) const;
    // Builds the current's live stream again from its points.
    void p_RebuildCurrent(const Ref<c_RoomWaterCurrent>& current);
    void p_RemovePoint(const Ref<c_RoomCurrentPoint>& point);
    // Drops the references to points the model no longer holds.
    void p_ForgetLostPoints();
    void p_ClearPoints();
};

class c_MapToolObjects : public c_MapTool {
public:
    static constexpr float m_REACH = 20.0f;
    static constexpr float m_BOX = 40.0f;
    static constexpr float m_BAR_WIDTH = 2000.0f;
    static constexpr float m_MIN_PICTURE_SCALE = 0.05f;
    static constexpr float m_MAX_PICTURE_SCALE = 10.0f;
    // A tileset of this name has an icon but nothing to place.
    static inline const std::string m_CREATURES_SET = "creatures";
    static inline const std::string m_NULL_IMAGE = "gfx/menus/icon_trash";
    static inline const std::string m_NULL_TITLE = "Null";

    Ref<c_ZelGuiMenubar> m_tilesetBar;
    std::map<std::string, Ref<c_ZelGuiMenubar>> m_batchBars;
    Ref<c_Tileset> m_tileset;
    std::string m_paintBatch;
    Ref<c_ZelSprite> m_previewSprite;
    Ref<c_RoomTile> m_hoveredTile;

    static Ref<c_MapToolObjects> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    void p_LoadObjectMenu(const std::string& tilesetName);
    void p_SelectObjectToPaint(const std::string& batch);
    void p_ClearObjectPaint();
    void p_UpdateObjects();
    void p_PlaceObject(const c_Vector2& at);
    // The placed object under the point (inside its box, within reach).
    Ref<c_RoomTile> p_TileNear(const c_Vector2& at) const;
    void p_RemoveObject(const Ref<c_RoomTile>& tile);
    // The tag of the selected tileset icon ("" without one).
    std::string p_SelectedTileset() const;
};

class c_MapToolStamps : public c_MapTool {
public:
    static constexpr float m_PANEL_WIDTH = 400.0f;
    static constexpr float m_PANEL_GAP = 60.0f;
    static constexpr float m_INSET = 12.0f;
    static constexpr float m_BOX = 14.0f;
    static inline const std::string m_IMAGE = "gfx/menus/icon_scripts.png";
    static inline const std::string m_TITLE = "Procgen Scripts";
    static inline const std::string m_CAPTION = "Populate room with:";

    Ref<c_ZelGuiMenubar> m_stampsBar;
    Ref<c_ZelGuiShape> m_stampPanel;
    Ref<c_ZelGuiTextColumn> m_stampList;
    // The checkbox of each entry, in entry order.
    std::vector<Ref<c_ZelGuiCheckbox>> m_checkboxes;
    // Stamp names of a room the index lacks, logged once each.
    std::set<std::string> m_reportedUnknown;

    static Ref<c_MapToolStamps> m_new();
    void p_Init22(c_MapEditWindow* window) override;
    void p_Update7(bool active) override;
    void p_Draw10(bool active) override;
    // Marks each entry chosen exactly when the model names it.
    void p_ChooseFromModel(const std::vector<std::string>& stamps);
    // The model's stamp names after a toggle: the kept names in their order
    // (names the index lacks stay), then the newly chosen ones in list order.
    std::vector<std::string> p_StampNames(const std::vector<std::string>& current) const;
    bool p_IsKnown(const std::string& name) const;
};
