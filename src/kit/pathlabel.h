// A label for a path: plain text that wraps at any character, so a long
// folder name never widens the window, and that can be selected and copied.
#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextEdit>

#include <memory>

class QTextDocument;

namespace kit {

/// Dresses a text edit as text on the page rather than an input box:
/// read-only plain text, no frame, box or padding, wrapped to the widget's
/// width with no sideways scrolling. The application's text colour still
/// applies (or `colorName`'s, re-read at every change of theme).
/// `selectable`: the text can be selected and copied with mouse and keys;
/// otherwise it takes no focus, no context menu and shows the arrow.
void dressAsText(QTextEdit* t, bool selectable, const QString& colorName = QString());

/// The system's monospace font at `like`'s size.
QFont monoFont(const QFont& like);

/// Shows outside text with no spaces to break at (a path, an address) in
/// full: the text wraps at any character, the label is as tall as its lines
/// at its width and asks for no width of its own. Never edited.
///   auto* l = new kit::pathLabel;
///   l->SetText("/home/player/games/...");
///   auto* m = new kit::pathLabel({.wordsFirst = true, .mono = true});
class pathLabel : public QTextEdit {
  Q_OBJECT
public:
  struct look {
    bool selectable = true;  ///< the text can be selected and copied
    bool wordsFirst = false; ///< break between words where one fits, else anywhere
    bool mono = false;       ///< the system's monospace font
    bool natural = false;    ///< ask for the text's own width (up to a limit) rather than none
    QString colorName;       ///< a theme colour; empty: the application's text colour
    QString sizeName;        ///< a theme text size; empty: the default size
    bool blanksOnly = false; ///< a command line: break at blanks, in a word only when it alone is too wide
  };
  explicit pathLabel(QWidget* parent = nullptr);
  explicit pathLabel(const look& l, QWidget* parent = nullptr);
  ~pathLabel() override;

  void SetText(const QString& text);
  QString Text() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  // Sized to fit, it never scrolls itself: the page does.
  void wheelEvent(QWheelEvent* e) override;
  // Nor to its cursor when first shown with a new text: that lays the
  // text out again for nothing.
  void showEvent(QShowEvent* e) override;
  // What is copied is the text, without the marks that keep words whole.
  QMimeData* createMimeDataFromSelection() const override;

private:
  /// The text as laid out for measuring, made once per text and font.
  QTextDocument& sizer() const;
  /// Forgets every measure: the text, its font or its look changed.
  void forgetSizes();

  bool natural_;
  bool blanks_;
  // A layout asks the same few widths again and again; each is laid out
  // once until the text, the font or the look changes.
  mutable std::unique_ptr<QTextDocument> sizer_;
  mutable QHash<int, int> heights_;  ///< text height per width
  mutable int idealWidth_ = -1;      ///< the text's own width, -1 until asked
};

} // namespace kit
