#include "app/program_style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

namespace {

// An icon made when it is first needed. It answers as the pixmap engine of the icon it stands for
// answers, through that icon's pixmaps at scale 1: those are that engine's own.
class DeferredIconEngine final : public QIconEngine {
  public:
    using Maker = std::function<QIcon()>;

    explicit DeferredIconEngine(std::shared_ptr<const Maker> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixmap(size, mode, state).size();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        Icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Icon().addFile(fileName, size, mode, state);
    }
    // Not null: the icon it stands for has pixmaps, and asking must not make it.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("KorvaneDeferredIcon"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(m_make);
        copy->m_icon = m_icon;
        return copy;
    }

  private:
    QIcon& Icon() {
        if (!m_icon) m_icon = (*m_make)();
        return *m_icon;
    }

    std::shared_ptr<const Maker> m_make;
    std::optional<QIcon> m_icon;
};

}  // namespace

// The application's style becomes this one's base: QApplication::setStyle leaves a style that is no
// longer its child in place.
ProgramStyle::ProgramStyle() : QProxyStyle(QApplication::style()) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // The icon depends on the direction alone; the option and the widget may be gone when it is made.
    QStyleOption direction;
    direction.direction = option != nullptr ? option->direction : QGuiApplication::layoutDirection();
    const QPointer<QStyle> base(baseStyle());
    return QIcon(new DeferredIconEngine(
        std::make_shared<const DeferredIconEngine::Maker>([base, standardIcon, direction] {
            return base ? base->standardIcon(standardIcon, &direction) : QIcon();
        })));
}

}  // namespace korvane
