// The item list the kit's fixed-size layouts share.
#pragma once

#include <QLayout>
#include <QList>

namespace kit {

/// A layout that keeps its items in order and deletes them with itself;
/// margins 0. The subclasses (fixedHeight, fixedWidth, minWidth) give the
/// sizes and the geometry.
///   class myLayout : public kit::itemListLayout { ... };
class itemListLayout : public QLayout {
public:
  explicit itemListLayout(QWidget* parent = nullptr);
  ~itemListLayout() override;
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int i) const override;
  QLayoutItem* takeAt(int i) override;
  int count() const override;

protected:
  QList<QLayoutItem*> items_;
};

} // namespace kit
