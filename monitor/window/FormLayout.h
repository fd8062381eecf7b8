#pragma once

#include <QRect>

// Places are given in twips; 15 twips make one pixel.
constexpr int TwipsPerPixel = 15;
constexpr int Px(int twips)
{
    return (twips * 2 + TwipsPerPixel) / (2 * TwipsPerPixel);
}
constexpr QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

// The main window's client area: 5610 x 6960 twips; the desktop draws its frame around it.
constexpr int MainWidthTwips = 5610;
constexpr int MainHeightTwips = 6960;

// Texts a fresh installation starts with.
namespace Defaults
{
inline constexpr const char* WebSite = "http://localhost/";
inline constexpr const char* MailServerPlaceholder = "smtp.example.com";
inline constexpr const char* SenderPlaceholder = "monitor@example.com";
} // namespace Defaults
