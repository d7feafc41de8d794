// Built-in icons: recolouring, names, stock stand-ins and our inline SVGs.
#include "kit/icons.h"
#include "kit/palette.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QImage>
#include <QPixmapCache>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>

using namespace kit;

TEST(KitIcons, RecolouredBytesReplaceEveryCurrentColor) {
  EXPECT_EQ(recolor("<a stroke=\"currentColor\"/><b fill=\"currentColor\"/>", colorFrom("#296FF61A")),
            QByteArray("<a stroke=\"#296ff6\"/><b fill=\"#296ff6\"/>"));
  // Only the exact word: a different case stays as it is.
  EXPECT_EQ(recolor("currentcolor currentColor", QColor(0, 0, 0)), QByteArray("currentcolor #000000"));
}

TEST(KitIcons, TablerIconNameAndContent) {
  ensureApp();
  forceVariant(variant::dark);
  strokeIcon ic = externalLinkIcon();
  EXPECT_EQ(ic.name(), "hyperlink_tabler_external-link.svg");
  EXPECT_TRUE(ic.svg.contains("currentColor"));
  QByteArray c = ic.content();
  EXPECT_FALSE(c.contains("currentColor"));
  EXPECT_TRUE(c.contains("stroke=\"#86b6ef\"")) << c.constData();
  forceVariant(variant::light);
  EXPECT_TRUE(ic.content().contains("stroke=\"#296ff6\""));
  // A translucent colour draws opaque.
  EXPECT_TRUE(tablerIcon("circle-dashed", "wizRunTint").content().contains("#296ff6"));
  EXPECT_EQ(infoIcon().file, "info-circle");
  EXPECT_EQ(infoIcon().color, "foreground");
  forceVariant(std::nullopt);
}

TEST(KitIcons, EveryKitAndStockIconIsBuiltIn) {
  ensureApp();
  for (const char* n : {"circle-check", "circle-dashed", "circle-x", "circle-minus", "player-stop", "download", "photo",
                        "settings", "code", "hammer", "package", "list-check", "external-link", "info-circle"}) {
    strokeIcon ic = tablerIcon(n, "foreground");
    EXPECT_TRUE(QSvgRenderer(ic.content()).isValid()) << n;
  }
  for (const char* s : {"confirm", "info", "warning", "error", "arrowBack", "arrowDropUp", "arrowDropDown",
                        "contentCopy", "radioOn", "radioOff", "checkOn", "checkOff", "spinner", "folderOpen",
                        "download", "upload", "viewRefresh", "documentSave", "mediaStop", "help", "history",
                        "storage", "file", "fileApplication", "computer", "visibilityOff"})
    EXPECT_TRUE(QSvgRenderer(stockIcon(s, "foreground").content()).isValid()) << s;
  EXPECT_EQ(stateIcon(lineState::ok).color, "success");
  EXPECT_EQ(stateIcon(lineState::info).color, "primary");
  EXPECT_EQ(stateIcon(lineState::warning).color, "warning");
  EXPECT_EQ(stateIcon(static_cast<lineState>(-1)).color, "error");
  EXPECT_EQ(stateIcon(lineState::failed).file, stockFile("error"));
}

TEST(KitIcons, MissingBuiltInStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ensureApp();
        (void)tablerIcon("no-such-icon", "foreground");
      },
      "no-such-icon");
  EXPECT_DEATH((void)stockIcon("noSuchStock", "foreground"), "noSuchStock");
}

TEST(KitIcons, PlatformIconsAreOurSingleFilledPaths) {
  ensureApp();
  forceVariant(variant::dark);
  EXPECT_EQ(platformIcon("linux").file, "platform-computer");
  EXPECT_EQ(platformIcon("amiga").file, "platform-computer");
  for (const char* t : {"windows", "macos", "steamos"}) EXPECT_EQ(platformIcon(t).file, QString("platform-") + t);
  for (const char* r : {"platform-windows.svg", "platform-macos.svg", "platform-steamos.svg", "platform-computer.svg",
                        "open-in-new.svg"}) {
    strokeIcon ic = inlineIcon(r);
    EXPECT_EQ(ic.svg.count("<path"), 1) << r;
    EXPECT_TRUE(ic.svg.contains("viewBox=\"0 0 24 24\"")) << r;
    EXPECT_TRUE(ic.svg.contains("fill=\"#000000\"")) << r;
    // Themed: drawn in "foreground".
    QImage img = ic.pixmap(24, themeColor(nullptr, ic.color)).toImage();
    bool inked = false;
    for (int y = 0; y < 24 && !inked; ++y)
      for (int x = 0; x < 24; ++x)
        if (qAlpha(img.pixel(x, y)) == 255) {
          EXPECT_EQ(QColor(img.pixel(x, y)).rgb(), colorFrom("#F0EFEC").rgb()) << r;
          inked = true;
          break;
        }
    EXPECT_TRUE(inked) << r;
  }
  forceVariant(std::nullopt);
}

// An icon once drawn is not drawn again from its SVG, even after Qt's own
// pixmap cache trims itself (as it does while the program is idle); another
// colour, size or pixel ratio is an icon of its own.
TEST(KitIcons, AnIconDrawnOnceIsKeptWhateverQtsPixmapCacheDrops) {
  ensureApp();
  strokeIcon ic = stockIcon("confirm", "foreground");
  const QColor ink(20, 120, 40);
  const QPixmap first = ic.pixmap(20, ink);
  QPixmapCache::clear();
  EXPECT_EQ(ic.pixmap(20, ink).cacheKey(), first.cacheKey());
  QColor seeThrough = ink;
  seeThrough.setAlpha(90);  // recoloured without its alpha: the same drawing
  EXPECT_EQ(ic.pixmap(20, seeThrough).cacheKey(), first.cacheKey());
  for (const QPixmap& other : {ic.pixmap(20, QColor(200, 30, 30)), ic.pixmap(24, ink), ic.pixmap(20, ink, 2.0)})
    EXPECT_NE(other.cacheKey(), first.cacheKey());
  EXPECT_EQ(ic.pixmap(20, ink, 2.0).size(), QSize(40, 40));
}

// Icons drawn ahead under a widget, hidden ones too, are only shown when
// they appear: nothing is drawn from an SVG at their first paint.
TEST(KitIcons, IconsPreparedAheadAreOnlyShownWhenTheyAppear) {
  ensureApp();
  QWidget root;
  auto* col = new QVBoxLayout(&root);
  col->addWidget(new iconView(stockIcon("history", "primary"), 23));
  auto* later = new QWidget;  // a row shown only in some state, never laid out yet
  auto* row = new QHBoxLayout(later);
  row->addWidget(new iconView(stockIcon("upload", "warning"), 19));
  auto* fixed = new iconView(stockIcon("download", "foreground"), 27);
  fixed->setColorOverride(QColor(10, 120, 200));
  row->addWidget(fixed);
  row->addWidget(new iconView(strokeIcon{}, 18));  // no icon yet
  auto* more = new QPushButton("More");
  more->setIcon(stockIcon("arrowDropDown", "foreground").icon());
  more->setIconSize(QSize(17, 17));
  more->setEnabled(false);  // drawn in the disabled colour
  row->addWidget(more);
  later->hide();
  col->addWidget(later);
  root.resize(200, 120);

  const int before = iconsDrawn();
  prepareIcons(&root);
  const int prepared = iconsDrawn();
  EXPECT_EQ(prepared - before, 4);
  later->show();
  root.show();
  (void)root.grab();
  EXPECT_EQ(iconsDrawn(), prepared);
}

// A PNG read as one answers as the same icon Qt reads by itself; a file
// that cannot be read, or is no PNG, gives a null icon.
TEST(KitIcons, PngIconAnswersLikeTheFileItself) {
  ensureApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(QColor(40, 90, 200, 180));
  for (int i = 0; i < 64; ++i) img.setPixelColor(i, i, Qt::red);
  const QString file = dir.filePath("icon.png");
  ASSERT_TRUE(img.save(file, "PNG"));

  QIcon now(file);
  QIcon read = pngIcon(file);
  EXPECT_FALSE(read.isNull());
  EXPECT_EQ(read.availableSizes(), now.availableSizes());
  for (int px : {16, 32, 64, 128})
    EXPECT_EQ(read.pixmap(px).toImage(), now.pixmap(px).toImage()) << px;

  const QString bmp = dir.filePath("icon.bmp");
  ASSERT_TRUE(img.save(bmp, "BMP"));
  for (QIcon bad : {pngIcon(dir.filePath("none.png")), pngIcon(bmp)}) {
    EXPECT_TRUE(bad.isNull());
    EXPECT_TRUE(bad.pixmap(32).isNull());
  }
}
