#pragma once
// The maker's details as the suite's about boxes show them: the web addresses, the
// customer-service line and the maker's line. Every program's box takes them from here.

namespace wedm::maker {

inline constexpr char16_t kHomePage[] = u"http://www.trevan.cn/";
// Two pages of the maker's on which the current home-page address stands.
inline constexpr char16_t kFallbackPageA[] = u"http://blog.trevan.cn/home.html";
inline constexpr char16_t kFallbackPageB[] = u"http://shop.trevan.cn/home.html";
// The technical blog and the online shop, offered as links.
inline constexpr char16_t kBlog[] = u"http://blog.trevan.cn/";
inline constexpr char16_t kShop[] = u"http://shop.trevan.cn/";
inline constexpr char16_t kServiceLine[] = u"客户服务：请访问网上商店或技术博客留言";
inline constexpr char16_t kMakerLine[] = u"特雷文软件 出品";

}  // namespace wedm::maker
