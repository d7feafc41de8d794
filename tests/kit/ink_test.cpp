// Text copied from an image of it lands where it would have been drawn,
// and the image follows every change of what it shows.
#include "kit/ink.h"
#include "kit/oneline.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextLayout>

#include "../fixtures/pixels.h"
#include "../fixtures/qtapp.h"

namespace {

std::unique_ptr<QTextLayout> paragraph(const QString& text, qreal width, Qt::Alignment align = Qt::AlignLeft) {
  auto l = std::make_unique<QTextLayout>(text, QApplication::font());
  QTextOption o(align);
  o.setWrapMode(QTextOption::WordWrap);
  l->setTextOption(o);
  l->beginLayout();
  qreal y = 0;
  for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  l->endLayout();
  return l;
}

// Drawn on a card-like ground, with the pen, scale and offset given: once
// straight, once through `ink` (which may hold an image from before).
struct scene {
  QColor ground, pen;
  qreal scale = 1;
  QPointF at;
  std::vector<double> dx;
};

QImage drawn(const QTextLayout& l, const scene& s, kit::ink* ink) {
  QImage img(QSize(420, 160) * s.scale, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(s.scale);
  img.fill(s.ground);
  QPainter p(&img);
  p.setPen(s.pen);
  p.translate(3, 5);  // as a widget inside another
  if (ink) {
    ink->draw(p, l, l.lineCount(), s.at, s.dx);
  } else {
    for (int i = 0; i < l.lineCount(); ++i)
      l.lineAt(i).draw(&p, s.at + QPointF(size_t(i) < s.dx.size() ? s.dx[size_t(i)] : 0, 0));
  }
  return img;
}

}  // namespace

TEST(Ink, DrawsWhatTheLinesWouldAndFollowsEachChange) {
  ensureApp();
  const QString text = QStringLiteral("Glyphs that hang over: fjord, Ågård, quay, 12 / 7 — and a second line to wrap");
  auto wide = paragraph(text, 380), narrow = paragraph(text, 150);
  kit::ink ink;  // one ink through every case, as a widget's is
  const std::vector<scene> scenes = {
      {QColor("#FFFFFF"), QColor("#0B0B0B"), 1, {10, 12}, {}},
      {QColor("#171718"), QColor("#F0EFEC"), 1, {10, 12}, {}},            // another pen
      {QColor("#171718"), QColor("#F0EFEC"), 1, {10.5, 12.25}, {}},       // within a pixel
      {QColor("#F6F6F4"), QColor("#296FF680"), 1, {0, 0}, {}},            // a pen seen through
      {QColor("#F6F6F4"), QColor("#52514E"), 2, {10.5, 12.25}, {}},       // a sharper screen
      {QColor("#FFFFFF"), QColor("#0B0B0B"), 1, {10, 12}, {30, 0, 60}},   // lines placed apart
  };
  for (const QTextLayout* l : {wide.get(), narrow.get(), wide.get()})
    for (const scene& s : scenes) {
      SCOPED_TRACE(std::to_string(l->lineCount()) + " lines, pen " + s.pen.name(QColor::HexArgb).toStdString() +
                   ", scale " + std::to_string(s.scale) + ", at " + std::to_string(s.at.x()));
      const QImage want = drawn(*l, s, nullptr);
      EXPECT_TRUE(lookAlike(drawn(*l, s, &ink), want));
      EXPECT_TRUE(lookAlike(drawn(*l, s, &ink), want)) << "drawn again from the kept image";
    }
  // The same layout laid out again at another width is not the old image.
  auto same = paragraph(text, 380);
  const scene s = scenes[0];
  (void)drawn(*same, s, &ink);
  same->beginLayout();
  qreal y = 0;
  for (QTextLine line = same->createLine(); line.isValid(); line = same->createLine()) {
    line.setLineWidth(200);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  same->endLayout();
  ASSERT_GT(same->lineCount(), wide->lineCount());
  EXPECT_TRUE(lookAlike(drawn(*same, s, &ink), drawn(*same, s, nullptr)));
  // A text too long to keep as an image is still drawn.
  auto longText = paragraph(QString(3000, QLatin1Char('w')).replace(QStringLiteral("wwwww"), QStringLiteral("word ")), 380);
  EXPECT_TRUE(lookAlike(drawn(*longText, s, &ink), drawn(*longText, s, nullptr)));
}

TEST(Ink, PaintersItCannotCopyToDrawStraight) {
  ensureApp();
  auto l = kit::oneLine(QStringLiteral("Turned, faded or through another mode"), QApplication::font(), Qt::LeftToRight,
                        400);
  kit::ink ink;
  auto both = [&](const std::function<void(QPainter&)>& set) {
    QImage a(300, 300, QImage::Format_ARGB32_Premultiplied), b = a;
    a.fill(Qt::white);
    b.fill(Qt::white);
    QPainter pa(&a), pb(&b);
    for (QPainter* p : {&pa, &pb}) {
      p->setPen(Qt::black);
      set(*p);
    }
    ink.draw(pa, *l, 1, QPointF(20, 40));
    l->lineAt(0).draw(&pb, QPointF(20, 40));
    pa.end();
    pb.end();
    return a == b;
  };
  EXPECT_TRUE(both([](QPainter& p) { p.rotate(30); }));
  EXPECT_TRUE(both([](QPainter& p) { p.setOpacity(0.5); }));
  EXPECT_TRUE(both([](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }));
  EXPECT_TRUE(both([](QPainter& p) { p.setPen(QPen(QBrush(Qt::black, Qt::Dense4Pattern), 1)); }));
}
