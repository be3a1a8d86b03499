/*
 * Answers the help, support and media folder commands by opening a page, a mail draft or a folder
 * through QXReferenceOpener. Addresses come from the "urls" table and help anchors from the
 * "helpAnchors" table. Requests fall back step by step: a support mail without a usable recipient
 * becomes the support web page, and a web page without a web address becomes the local help page.
 * The methods report whether the opener succeeded, a result that the registered action handlers
 * ignore.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDirectories.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/UserInterfaceItem.h"
#include "shell/QXAboutController.h"
#include "shell/QXAppController.h"
#include "utilities/HSDateTime.h"
#include "utilities/QXReferenceOpener.h"

#include <cstdlib>
#include <filesystem>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Text of the "urls" table; empty when the key has no entry.
std::string helpURLText(const std::string& key) {
    // A single NUL character serves as the default, since no real table text would consist of it.
    // Getting it back means that the key has no entry.
    std::string text = platform::Bundle::main().localizedString(key, std::string(1, '\0'), "urls");
    return text == std::string(1, '\0') ? std::string() : text;
}

// An address's query value, escaping all but unreserved characters.
std::string helpQueryEscaped(const std::string& text) {
    std::string escaped;
    // Works byte by byte, so a character of several bytes becomes several escapes: "é" in UTF-8
    // gives "%C3%A9", a space "%20" and a line break "%0A". The unsigned type keeps isalnum
    // defined for bytes above 127.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            escaped += char(c);
        else
            escaped += platform::format("%%%02X", c);
    }
    return escaped;
}

} // namespace

// Opens the "index" page of the help book named in the bundle's information, at the anchor listed
// for the key. Returns false when there is no book name or page, or when opening fails.
bool QXAppController::helpForItem(const std::string& key) {
    auto info = QXAboutController::infoDictionary();
    auto book = info.find("CFBundleHelpBookName");
    if (book == info.end() || !book->second.isString())
        return false;
    const std::string page = platform::Bundle::main().pathForResource("index", "html", book->second.stringValue());
    if (page.empty())
        return false;
    const std::string anchor =
        platform::Bundle::main().localizedString(key.empty() ? "Home" : key, std::string(), "helpAnchors");
    // The path is made absolute first because a file URL has no working directory to start from.
    std::string url = QXReferenceOpener::fileURL(std::filesystem::absolute(page).string());
    if (!anchor.empty())
        url += "#" + helpQueryEscaped(anchor);
    return QXReferenceOpener::openURL(url) == QXReferenceOpener::Result::Opened;
}

// The help page replaces a missing or non-web address only. If a web address is present but cannot
// be opened, the result is false and no help appears.
bool QXAppController::openWebPage(const std::string& key, const std::string& helpKey) {
    const std::string address = helpURLText(key);
    // Only web addresses: the table never hands a program or a file to the desktop.
    if (address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0)
        return QXReferenceOpener::openURL(address) == QXReferenceOpener::Result::Opened;
    return helpForItem(helpKey);
}

// Builds the lines that requestSupport puts into the mail body. A system value that cannot be read
// drops its line or shows a neutral one, so the report is still made.
std::vector<std::string> QXAppController::prepareSupportInfo() {
    std::vector<std::string> lines{platform::localizedString("Please provide a detailed description"),
                                   "System Information", std::string(40, '=')};
    struct utsname system {};
    if (uname(&system) == 0)
        lines.push_back(platform::format("OS Version = %s %s", system.sysname, system.release));
    // sysconf gives -1 for an unknown value, hence the test of both. The factors are widened
    // before multiplying so that the product does not overflow a 32-bit long: 4194304 pages of
    // 4096 bytes give 17179869184.
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        lines.push_back(platform::format("Memory = %llu", (unsigned long long)pages * (unsigned long long)pageSize));
    struct sysinfo load {};
    const auto uptime = sysinfo(&load) == 0 ? HSDateTime::dateTimeWithBaseSeconds(load.uptime) : std::nullopt;
    // The string from XMLTimeString is a temporary that lives until the end of this statement, so
    // its c_str() stays valid during the format call.
    lines.push_back(platform::format("Uptime = %s", uptime ? uptime->XMLTimeString().c_str() : "00:00:00"));
    lines.push_back(QXAboutController::appInfoString());
    lines.push_back(QXAboutController::bundleIdentifier());
    const platform::Locale locale = platform::Locale::current();
    lines.push_back(platform::format("Locale Identifier = %s", locale.identifier().c_str()));
    lines.push_back(platform::format("Language Code = %s", locale.languageCode().c_str()));
    lines.push_back(platform::format("Country Code = %s", locale.countryCode().c_str()));
    lines.push_back(platform::format("Metric System = %s", locale.usesMetricSystem() ? "YES" : "NO"));
    lines.push_back(platform::format("Decimal Separator = %s", locale.decimalSeparator().c_str()));
    lines.push_back(platform::format("Grouping Separator = %s", locale.groupingSeparator().c_str()));
    lines.push_back(platform::format("Currency Symbol = %s", locale.currencySymbol().c_str()));
    lines.push_back(platform::format("Calendar Identifier = %s", locale.calendarIdentifier().c_str()));
    lines.push_back(platform::format("First Weekday = %lu", (unsigned long)locale.firstWeekday()));
    lines.push_back(platform::format("First Week Days = %lu", (unsigned long)locale.minimumDaysInFirstWeek()));
    return lines;
}

// Opens a mail draft with the system information in its body.
bool QXAppController::requestSupport() {
    const std::string recipient = helpURLText("SupportAddress");
    // Only a plain address: nothing the table holds changes what the mail handler is asked.
    if (recipient.empty() || recipient.find_first_of("?&#:/ \t\r\n") != std::string::npos ||
        recipient.find('@') == std::string::npos)
        return openWebPage("SupportPage", "Support");
    const std::string subject = platform::format("%s %s", QXAboutController::appName().c_str(),
                                                 platform::localizedString("Support Request").c_str());
    std::string body;
    for (const auto& line : prepareSupportInfo())
        body += line + "\n";
    // Subject and body are escaped because a raw "&", "#" or line break in them would end the
    // value early or break the address.
    return QXReferenceOpener::openURL("mailto:" + recipient + "?subject=" + helpQueryEscaped(subject) +
                                      "&body=" + helpQueryEscaped(body)) == QXReferenceOpener::Result::Opened;
}

// The mask is compared as a whole, not bit by bit: 1 is music, 4 is videos, and anything else,
// including a combination such as 5, opens the pictures folder.
bool QXAppController::showSystemMedia(int64_t mask) {
    const std::string folder = mask == 1   ? platform::userDirectory("MUSIC", "Music")
                               : mask == 4 ? platform::userDirectory("VIDEOS", "Videos")
                                           : platform::userDirectory("PICTURES", "Pictures");
    return QXReferenceOpener::openFolder(folder) == QXReferenceOpener::Result::Opened;
}

void QXAppController::registerHelpActions() {
    setActionHandler("showHelp:", [this](auto*) { helpForItem("Home"); });
    setActionHandler("helpByTagFor:", [this](platform::UserInterfaceItem* sender) {
        // A call without a sender counts as tag 0 and leads to the "Home" page, as does an
        // unlisted tag.
        const int64_t tag = sender ? sender->tag() : 0;
        helpForItem(tag == 1 ? "Shortcuts" : tag == 2 ? "Timescales" : "Home");
    });
    setActionHandler("gotoHomePage:", [this](auto*) { openWebPage("HomePage", "Home"); });
    setActionHandler("gotoOnlineSupport:", [this](auto*) { openWebPage("SupportPage", "Support"); });
    setActionHandler("requestSupport:", [this](auto*) { requestSupport(); });
    setActionHandler("showSystemMedia:", [this](platform::UserInterfaceItem* sender) {
        // A missing sender or a tag of 0 becomes 2, which showSystemMedia answers with the
        // pictures folder.
        showSystemMedia(sender && sender->tag() ? sender->tag() : 2);
    });
}
