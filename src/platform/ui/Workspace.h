#pragma once

#include <functional>
#include <string>

namespace platform {

// Opens addresses in the desktop's default handler (xdg-open, started without a shell so the address is
// one argument and never a command). Tests put an opener of their own in its place.
class Workspace {
public:
    using Opener = std::function<bool(const std::string& url)>;

    static Workspace& shared();
    // True when the handler took the address.
    bool openURL(const std::string& url);
    // Whether there is a handler to hand addresses to: xdg-open on the PATH, or a test's opener.
    bool hasOpener() const;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

private:
    Opener m_opener;
};

} // namespace platform
