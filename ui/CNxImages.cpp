/*
 * Loads a numbered image from resources as one horizontal strip and cuts it into equal-width frame
 * pixmaps. Load chooses the 2x or 1x drawing and its pixel ratio. LoadImage stores the strip and
 * splits it either by a preset frame width or as one frame, and SetFrameCount can re-split it
 * afterwards. All sizes and coordinates are logical; the pixel ratio is applied only when cutting
 * frames and when addressing source pixels. Drawing goes through the pure geometry of PlaceFrame
 * and Plan3Slice, so Draw and Draw3Slice only crop, clip, fade and paint.
 */
#include "ui/CNxImages.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>

QString CNxImages::ResourcePath(int id, int scale)
{
    return scale > 1 ? QStringLiteral(":/img/%1@%2x.png").arg(id).arg(scale)
                     : QStringLiteral(":/img/%1.png").arg(id);
}

int CNxImages::ScaleFor(qreal devicePixelRatio)
{
    // 125 % and 150 % screens get the 2x drawing scaled down, which stays sharper than the 1x one
    // scaled up.
    return devicePixelRatio > 1.0 ? 2 : 1;
}

bool CNxImages::Load(int id)
{
    // With no QGuiApplication instance the ratio is taken as 1.0, so the 1x drawing is loaded.
    return Load(id, qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0);
}

bool CNxImages::Load(int id, qreal devicePixelRatio)
{
    // The id is recorded even when loading fails.
    m_id = id;
    QPixmap strip;
    const int scale = ScaleFor(devicePixelRatio);
    // When the 2x file is missing, this falls back to the 1x file at ratio 1. A 2x strip gets
    // ratio 2, so a 128x32 pixel file measures 64x16 logically.
    if (scale > 1 && strip.load(ResourcePath(id, scale), "PNG")) {
        strip.setDevicePixelRatio(scale);
    } else if (!strip.load(ResourcePath(id), "PNG")) {
        // On failure, the strip, frames and frame size are all cleared, so IsNull is true and
        // Frame returns a null pixmap.
        m_strip = QPixmap();
        m_frames.clear();
        m_frameSize = QSize();
        return false;
    }
    return LoadImage(strip);
}

bool CNxImages::LoadImage(const QPixmap& strip)
{
    m_strip = strip;
    if (m_strip.isNull()) {
        m_frames.clear();
        m_frameSize = QSize();
        return false;
    }
    const QSize stripSize = StripSize();
    // Only the preset width is used; the height always comes from the strip. A preset width of 16
    // on a 64x16 strip gives 4 frames, and with no preset the whole strip is one frame.
    if (m_presetFrameSize.isValid() && m_presetFrameSize.width() > 0) {
        Split(QSize(m_presetFrameSize.width(), stripSize.height()));
    } else {
        Split(stripSize);
    }
    return true;
}

QSize CNxImages::StripSize() const
{
    // This is the logical size, so a 2x strip reports half its pixel dimensions.
    return m_strip.deviceIndependentSize().toSize();
}

void CNxImages::SetFrameCount(int count)
{
    if (m_strip.isNull() || count <= 0) {
        return;
    }
    // Integer division drops leftover columns: a 100-wide strip split 3 ways gives frames 33 wide.
    // A count larger than the width gives zero-width frames, and Split then leaves no frames.
    Split(QSize(StripSize().width() / count, StripSize().height()));
}

void CNxImages::Split(QSize frameSize)
{
    m_frames.clear();
    m_frameSize = frameSize;
    // An empty frame size leaves no frames but is still stored as the frame size.
    if (frameSize.width() <= 0 || frameSize.height() <= 0) {
        return;
    }
    // Frames are cut in the strip's own pixels and keep its pixel ratio, so a 2x frame still
    // measures its logical size wherever it is placed.
    const qreal ratio = m_strip.devicePixelRatio();
    // A logical width of 16 at ratio 2 gives 32 pixels, so frame i starts at pixel column i*32.
    const int pixelWidth = qRound(frameSize.width() * ratio);
    const int pixelHeight = qRound(frameSize.height() * ratio);
    // The count comes from logical widths; a remainder narrower than one frame is never cut.
    const int count = StripSize().width() / frameSize.width();
    m_frames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QPixmap frame = m_strip.copy(i * pixelWidth, 0, pixelWidth, pixelHeight);
        frame.setDevicePixelRatio(ratio);
        m_frames.push_back(frame);
    }
}

const QPixmap& CNxImages::Frame(int index) const
{
    // An index out of range returns a reference to this shared null pixmap, which Draw treats as
    // nothing to draw.
    static const QPixmap none;
    if (index < 0 || index >= FrameCount()) {
        return none;
    }
    return m_frames[static_cast<size_t>(index)];
}

QRect CNxImages::PlaceFrame(const QRect& target, QSize frame, HAlign h, VAlign v)
{
    // Left keeps the target's left edge and the frame's width, and Stretch takes the target's
    // width. With Centre, a 100-wide target and a 30-wide frame give x = left + 35. A frame wider
    // than the target lands partly outside it.
    int x = target.left(), w = frame.width();
    switch (h) {
    case HAlign::Left:
        break;
    case HAlign::Centre:
        x = target.left() + (target.width() - w) / 2;
        break;
    case HAlign::Right:
        x = target.left() + target.width() - w;
        break;
    case HAlign::Stretch:
        w = target.width();
        break;
    }
    int y = target.top(), hgt = frame.height();
    switch (v) {
    case VAlign::Top:
        break;
    case VAlign::Centre:
        y = target.top() + (target.height() - hgt) / 2;
        break;
    case VAlign::Bottom:
        y = target.top() + target.height() - hgt;
        break;
    case VAlign::Stretch:
        hgt = target.height();
        break;
    }
    return QRect(x, y, w, hgt);
}

void CNxImages::Draw(QPainter& p, const QRect& target, int frame, HAlign h, VAlign v, const QRect& source,
                     int alpha) const
{
    const QPixmap& pm = Frame(frame);
    // Nothing is drawn for a missing frame, an empty target or zero alpha.
    if (pm.isNull() || target.isEmpty() || alpha <= 0) {
        return;
    }
    const QRect frameRect(QPoint(0, 0), pm.deviceIndependentSize().toSize());
    // An invalid source means the whole frame; a given source is trimmed to the frame's bounds.
    QRect src = source.isValid() ? source.intersected(frameRect) : frameRect;
    if (src.isEmpty()) {
        return;
    }
    const QRect dst = PlaceFrame(target, src.size(), h, v);
    // The size changes only on a Stretch axis; only then is smooth filtering switched on.
    const bool stretched = dst.size() != src.size();
    p.save();
    // Unstretched frames never paint outside their target, as a clipped blit would not.
    p.setClipRect(target, Qt::IntersectClip);
    if (alpha < 255) {
        // The given alpha is multiplied into the painter's current opacity, so 128 at full opacity
        // gives about 0.5.
        p.setOpacity(p.opacity() * alpha / 255.0);
    }
    if (stretched) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // The source rectangle of drawPixmap is in the pixmap's own pixels.
    const qreal ratio = pm.devicePixelRatio();
    // At ratio 2, the logical source (4,0,8,16) becomes pixels (8,0,16,32).
    p.drawPixmap(QRectF(dst), pm,
                 QRectF(src.x() * ratio, src.y() * ratio, src.width() * ratio, src.height() * ratio));
    p.restore();
}

CNxImages::ThreeSlicePlan CNxImages::Plan3Slice(int frameCount, QSize frameSize, const QRect& rect, VAlign v)
{
    ThreeSlicePlan plan;
    const int fw = frameSize.width();
    // Slicing happens only when the rectangle is strictly wider than the whole strip. Three
    // 10-wide frames make 30, so a 100-wide rect gets a left piece of 10 at x, a middle of 80 at
    // x+10 and a right of 10 at x+90. A rect 30 or narrower gets the whole strip squeezed to its
    // width.
    const int stripWidth = frameCount * fw;
    const auto vertical = [&](int left, int width) {
        // Each piece keeps the frame's height and is placed vertically by v; VAlign::Stretch gives
        // it the full rect height.
        const QRect r = PlaceFrame(QRect(left, rect.top(), width, rect.height()),
                                   QSize(width, frameSize.height()), HAlign::Stretch, v);
        return r;
    };
    if (stripWidth < rect.width()) {
        plan.sliced = true;
        plan.left = vertical(rect.left(), fw);
        plan.middle = vertical(rect.left() + fw, rect.width() - 2 * fw);
        plan.right = vertical(rect.left() + rect.width() - fw, fw);
    } else {
        // The squeezed strip sits at the rect's top at frame height, whatever v is.
        plan.whole = QRect(rect.left(), rect.top(), rect.width(), frameSize.height());
    }
    return plan;
}

void CNxImages::Draw3Slice(QPainter& p, const QRect& rect, VAlign v) const
{
    if (IsNull() || rect.isEmpty()) {
        return;
    }
    const ThreeSlicePlan plan = Plan3Slice(FrameCount(), m_frameSize, rect, v);
    if (!plan.sliced) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole strip, all frames included, is scaled into the rectangle without clipping or
        // alignment.
        p.drawPixmap(plan.whole, m_strip);
        p.restore();
        return;
    }
    // Plan3Slice has already placed each piece vertically at frame height, so each piece is drawn
    // from its top unless the height is stretched.
    const VAlign pieceV = v == VAlign::Stretch ? VAlign::Stretch : VAlign::Top;
    // Frames 0, 1 and 2 are the left end, the middle and the right end. A strip with fewer frames
    // gets a null pixmap for the missing ones, and Draw skips those pieces.
    Draw(p, plan.left, 0, HAlign::Left, pieceV);
    Draw(p, plan.middle, 1, HAlign::Stretch, pieceV);
    Draw(p, plan.right, 2, HAlign::Left, pieceV);
}
