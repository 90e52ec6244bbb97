#pragma once
// The tracking page: draws the wire path record by record as the records are handed to the
// link's worker, so the operator sees how far the transfer has come.

#include <QImage>
#include <QWidget>

#include "Vostel/code_list.h"
#include "Vostel/tracking_map.h"

namespace vostel {

class CDlgPic : public QWidget {
  public:
    explicit CDlgPic(QWidget* parent = nullptr);

    // Fits the list's path into the view and clears it (before a transfer).
    void Prepare(const CBCodeList& list);
    // Draws one record from the position (x, y) it starts at.
    void DrawRecord(const CBCode& record, double x, double y);

    const TrackingMap& Map() const { return map_; }
    const QImage& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    TrackingMap map_;
};

}  // namespace vostel
