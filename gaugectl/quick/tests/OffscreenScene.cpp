#include "OffscreenScene.h"

#include <QQuickItem>
#include <QQuickRenderTarget>
#include <QSGRendererInterface>

namespace gaugetest {

void OffscreenScene::useSoftwareBackEnd()
{
    // Qt takes the back end once, when the first window's scene graph starts, and warns of a later request.
    static const bool chosen = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)chosen;
}

OffscreenScene::OffscreenScene(const QSize& size, double dpr, const QColor& background)
    : m_control((useSoftwareBackEnd(), std::make_unique<QQuickRenderControl>()))
    , m_window(std::make_unique<QQuickWindow>(m_control.get()))
    , m_image(size * dpr, QImage::Format_ARGB32_Premultiplied)
{
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(background);
    m_window->setColor(background);
    m_window->resize(size);
    m_window->contentItem()->setSize(size);
    // The software back end draws straight into the image; the control is not initialised for it.
    QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&m_image);
    target.setDevicePixelRatio(dpr);
    m_window->setRenderTarget(target);
}

OffscreenScene::~OffscreenScene()
{
    m_control.reset();
}

const QImage& OffscreenScene::render()
{
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    return m_image;
}

} // namespace gaugetest
