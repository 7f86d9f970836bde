// Media elements: c_ZelGuiGraphic shows an image (a PNG through the image
// cache), c_ZelGuiSVG a vector drawing (an SVG file or a polygon sprite
// handed in) and c_ZelGuiGif an animated GIF. Each sizes itself from its
// medium, draws it centred in its box and draws its button's highlight
// itself. An image draws in the element's colour blended toward its tint,
// so a white picture can be coloured by the widget. Shapes attach image
// elements as icons.
//
// Names of images, drawings and GIFs go through the checked path join, so a
// name from data that tries to leave the data folder is refused (logged) and
// the element keeps what it had.
#pragma once

#include <string>

#include "gui/zelguielement.h"

class c_GraphicSprite;
class c_PolySprite;
class c_GIF;
class c_GIFPlayer;

class c_ZelGuiGraphic : public c_ZelGuiElement {
public:
    float m_scale = 1;
    // Path of the loaded image, ending in ".png".
    std::string m_imagePath;
    Ref<c_GraphicSprite> m_sprite;
    // The scale the size was last computed with.
    float m_appliedScale = 1;

    // An image element at (x, y) drawn at the scale, appended to list when
    // one is given.
    static Ref<c_ZelGuiGraphic> m_new(const std::string& path, float x, float y, float scale, t_GuiList* list);
    // Only the defaults.
    static Ref<c_ZelGuiGraphic> m_new2();
    // Loads the image of the path with its extension replaced by ".png"; an
    // empty path, the current path again or a refused name change nothing.
    void p_SetImage2(const std::string& path);
    // Installs an image sprite; the size becomes its size times the scale.
    void p_SetImage(const Ref<c_GraphicSprite>& sprite);
    void p_Resize3(float scale);
    // Turns the picture by the angle in degrees; nothing without a picture.
    void p_SetRotation(float degrees);
    void p_UpdateSize();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    // The element draw, with the button marked as drawn by the element.
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};

class c_ZelGuiSVG : public c_ZelGuiElement {
public:
    // The path of a sprite handed in instead of a file.
    static inline const std::string m_MANUAL_PATH = "manually-set";

    std::string m_svgPath;
    // Root polygon sprite; the drawing's further sprites are its children.
    Ref<c_PolySprite> m_sprite;
    // Shift the drawing so the centre of its bounds lies on the element's centre.
    bool m_centerOnBounds = false;

    static Ref<c_ZelGuiSVG> m_new(const std::string& path, const std::string& spriteName, float x, float y, float scale,
                                  t_GuiList* list);
    static Ref<c_ZelGuiSVG> m_new2(const Ref<c_PolySprite>& sprite, float x, float y, t_GuiList* list);
    // Only the defaults.
    static Ref<c_ZelGuiSVG> m_new3();
    // The named layer ("" for all) of the drawing at the path (extension
    // replaced by ".svg"); an empty path is logged and changes nothing.
    void p_SetImage3(const std::string& path, const std::string& spriteName, float scale);
    // A sprite of our own; null is logged and changes nothing.
    void p_SetImage4(const Ref<c_PolySprite>& sprite);
    // The drawing as one root sprite with the rest as its children; the
    // element's size becomes the document size. Null when the drawing is
    // missing, refused or empty.
    Ref<c_PolySprite> p_LoadSpriteFromSVG(const std::string& path, const std::string& spriteName, float scale);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    // The element draw, with the button marked as drawn by the element.
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};

class c_ZelGuiGif : public c_ZelGuiElement {
public:
    std::string m_gifPath;
    Ref<c_GIF> m_gif;
    Ref<c_GIFPlayer> m_player;
    // Playback speed factor passed to the player.
    float m_speed = 1;
    // The animation clock was started by the first enabled draw.
    bool m_started = false;

    // loadNow loads the GIF at once, else the first draw does.
    static Ref<c_ZelGuiGif> m_new(const std::string& path, float x, float y, bool loadNow, t_GuiList* list);
    // Only the defaults.
    static Ref<c_ZelGuiGif> m_new2();
    // Loads the GIF at the path ("" means m_gifPath); a GIF that cannot be
    // read or has no frames clears m_gifPath, so it is not tried again.
    void p_SetGif(const std::string& path);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};
