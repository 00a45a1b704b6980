#pragma once
// The About dialog FrmAbout: product title, version, maker, and four link labels to the maker's
// web pages.

#include <QDialog>
#include <QLabel>

class QGroupBox;
class QMessageBox;
class QUrl;

namespace korvane {

// A blue underlined label that opens a web page when clicked.
class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    LinkLabel(const QString& text, QString address, QWidget* parent);
    const QString& Address() const { return m_address; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString m_address;
};

class FrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit FrmAbout(QWidget* owner = nullptr);

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    LinkLabel* lblBlog1 = nullptr;
    LinkLabel* lblBlog2 = nullptr;
    LinkLabel* lblBlog3 = nullptr;
    LinkLabel* lblBlog = nullptr;
};

// Shows that no browser could be opened for the address (texts::kNoBrowserLead, then the address
// on a line of its own), which the user can select and copy.
QMessageBox* ShowNoBrowserMessage(const QUrl& url);

}  // namespace korvane
