#include "app/app_setup.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <utility>

#include "app/about_dialog.h"
#include "app/font_configuration.h"
#include "app/program_style.h"
#include "platform/fluidsynth_plugin.h"
#include "platform/web_browser.h"
#include "plot/plot_window.h"
#include "shell/application_title.h"
#include "shell/shell_texts.h"

namespace korvane {

namespace {

// Qt's catalogue holds the file types ("Folder", "%1 File", "Drive") under the file dialog, while
// the file icon provider asks for them under its own name; this looks them up where they are.
class FileTypeTranslator final : public QTranslator {
  public:
    explicit FileTypeTranslator(const QTranslator& catalogue, QObject* parent)
        : QTranslator(parent), m_catalogue(catalogue) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return m_catalogue.translate("QFileDialog", sourceText, disambiguation, n);
    }

  private:
    const QTranslator& m_catalogue;
};

// The file dialog's columns as the program writes them: the model itself formats sizes and dates
// in the system's locale, which on a machine without a Chinese locale is English.
class LocalisedFileColumns final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3)) {
            return QIdentityProxyModel::data(index, role);
        }
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == 3) return ProgramLocale().toString(info.lastModified(), QLocale::ShortFormat);
        if (info.isDir()) return QString();
        return FileSize(info.size());
    }

  private:
    // Bytes below 1024, else KB, MB, GB with up to three significant digits, as the Chinese desktop
    // writes them.
    static QString FileSize(qint64 bytes) {
        const QLocale locale = ProgramLocale();
        if (bytes < 1024) return locale.toString(bytes) + QString::fromUtf8(texts::kBytesUnit);
        static const char* const units[] = {"KB", "MB", "GB", "TB"};
        double value = static_cast<double>(bytes) / 1024;
        int unit = 0;
        while (value >= 1024 && unit < 3) {
            value /= 1024;
            ++unit;
        }
        const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
        return locale.toString(value, 'f', decimals) + u' ' + QLatin1String(units[unit]);
    }
};

}  // namespace

// The face that draws the font's Latin text comes first by its own name: a generic name such as
// "Sans Serif" would bring fontconfig's fallback for Chinese along, which may be another language's.
QFont WithSimplifiedChineseGlyphs(const QFont& font) {
    QStringList families;
    for (const QString& family : QStringList{QFontInfo(font).family()} + font.families()) {
        // Another language's CJK face would draw the shared characters in its own forms.
        if (!family.contains(QLatin1String("CJK")) && !families.contains(family)) families << family;
    }
    families << kSimplifiedChineseFace;
    QFont preferring = font;
    preferring.setFamilies(families);
    return preferring;
}

QIcon ResourceIcon(const QString& name, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes) {
        QFile file(QStringLiteral(":/icons/%1-%2.rgba").arg(name).arg(size));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray pixels = file.readAll();
        QImage image(size, size, QImage::Format_RGBA8888);
        if (pixels.size() != image.sizeInBytes()) continue;
        std::memcpy(image.bits(), pixels.constData(), static_cast<std::size_t>(pixels.size()));
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon ProgramIcon() {
    return ResourceIcon(QStringLiteral("korvane"), {16, 32, 48, 64});
}

QLocale ProgramLocale() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

void SetUpApplication(QApplication& app) {
    FinishReadingFontConfiguration();
    QApplication::setStyle(new ProgramStyle);
    app.setApplicationName(ApplicationTitle());
    // Every widget, dialog, tooltip and picture label takes the application's font; this also drops
    // the platform's fonts for single widget classes, which would not prefer the Chinese face.
    QApplication::setFont(WithSimplifiedChineseGlyphs(QApplication::font()));
    app.setWindowIcon(ProgramIcon());
    QLocale::setDefault(ProgramLocale());
    // The widgets' dialogs (file, message, input, font, colour) take all their texts from qtbase.
    auto* catalogue = new QTranslator(&app);
    if (catalogue->load(ProgramLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(catalogue);
        QApplication::installTranslator(new FileTypeTranslator(*catalogue, &app));
    }
    platform::SetBrowserFailureHandler([](const QUrl& url) { ShowNoBrowserMessage(url); });
    SetPictureFileChooser([](QWidget* parent) { return AskPictureFile(parent, LocaliseFileDialog); });
}

namespace {

// Runs `then` once the first paint of the window's widgets is done and shown.
class FirstPaintWatch final : public QObject {
  public:
    FirstPaintWatch(QWidget& window, std::function<void()> then)
        : QObject(&window), m_window(window), m_then(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, m_then);
        }
        return false;
    }

  private:
    QWidget& m_window;
    std::function<void()> m_then;
};

}  // namespace

void AfterFirstPaint(QWidget& window) {
    const bool quit = !qEnvironmentVariableIsEmpty("KORVANE_QUIT_AFTER_FIRST_PAINT");
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(window, [quit] {
        if (quit) {
            QCoreApplication::exit(0);
        } else {
            platform::PreloadFluidSynthPlugin();
        }
    }));
}

void LocaliseFileDialog(QFileDialog& dialog) {
    dialog.setProxyModel(new LocalisedFileColumns(&dialog));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

}  // namespace korvane
