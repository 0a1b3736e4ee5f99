#pragma once

#include <QString>
#include <QWidget>

// The channel number being typed, large, in the top right corner of the picture; and the same
// number marked as no channel's for a moment when none carries it. Like the play/pause icon it is
// a top-level window of its own, since nothing of ours shows over the engine's native window, and
// it lets the mouse through to the picture.
class CKelvoNumberWnd final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CKelvoNumberWnd)

public:
    explicit CKelvoNumberWnd(QWidget* owner = nullptr);

    // Shows `digits` over the picture that covers `screenRect`.
    void ShowNumber(const QRect& screenRect, const QString& digits, bool noChannel);
    // Keeps the window in its corner after the picture moved or changed size.
    void PlaceOn(const QRect& screenRect);

    const QString& Digits() const { return m_digits; }
    bool IsNoChannel() const { return m_noChannel; }

    // Where the window goes over a picture covering `screen`: digits in a font this many pixels
    // high, in a box that fits `text` (the digits' width) and the note below them.
    static int DigitHeightFor(const QRect& screen);
    static QRect GeometryFor(const QRect& screen, int textWidth, int noteHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont DigitFont() const;
    QFont NoteFont() const;

    QString m_digits;
    QString m_note;
    bool m_noChannel = false;
    int m_digitHeight = 0;
};
