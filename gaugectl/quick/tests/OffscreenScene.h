#pragma once

// A Qt Quick scene drawn by the scene graph's software back end into an image, with no window on
// screen, at a chosen device pixel ratio: the item tests and the benchmark render through it.
// Each render() is one frame, as a window's would be: the renderer repaints only what changed
// since the last frame into the same image.

#include <QColor>
#include <QImage>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSize>

#include <memory>

namespace gaugetest {

class OffscreenScene {
public:
    OffscreenScene(const QSize& size, double dpr, const QColor& background);
    ~OffscreenScene();
    OffscreenScene(const OffscreenScene&) = delete;
    OffscreenScene& operator=(const OffscreenScene&) = delete;

    // Where the scene's items go; it fills the scene.
    QQuickItem* root() const { return m_window->contentItem(); }
    // Polishes, synchronises and renders one frame; the image holds the scene after it.
    const QImage& render();
    const QImage& image() const { return m_image; }

    // Makes the software back end the scene graph's, before any window is made.
    static void useSoftwareBackEnd();

private:
    // The control is made before its window and, as Qt's own examples do, ended before it.
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    QImage m_image;
};

} // namespace gaugetest
