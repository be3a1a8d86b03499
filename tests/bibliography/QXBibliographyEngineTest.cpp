/*
 * Checks how searches become request addresses, and how the engine runs them and reads the
 * replies. The network tests start a loopback server, point a service at it and hand the engine a
 * Catcher, which blocks the test until the delivery comes. The engine can still count as busy just
 * after a delivery, so a test that needs it idle calls waitIdle first. The catalogue tests at the
 * end skip the network and pass a reply straight to resultFromReply.
 */
#include "bibliography/LoopbackHTTPServer.h"

#include "bibliography/QXBibliographyEngine.h"
#include "bibliography/QXBibliographySRUService.h"
#include "platform/foundation/Exception.h"

#include <condition_variable>
#include <gtest/gtest.h>

using namespace bibliographytest;

namespace {

// Waits for the engine's one delivery.
class Catcher : public QXBibliographyEngineHandler {
public:
    // The test thread is blocked in wait without running a loop, so the delivery has to come on
    // another thread and the lock is needed. The error is copied, and a null pointer becomes
    // nullopt.
    void bibliographyEngineResultError(QXBibliographyEngine& /*engine*/, const QXBibliographyResult& result,
                                       const platform::Error* error) override {
        std::lock_guard lock(m_mutex);
        m_result = result;
        m_error = error ? std::optional<platform::Error>(*error) : std::nullopt;
        ++m_calls;
        m_done.notify_all();
    }
    // The predicate checks the count, so a delivery that came before the wait is not missed.
    // Returns false when the time runs out.
    bool wait(double seconds = 10) {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_calls > 0; });
    }
    QXBibliographyResult result() {
        std::lock_guard lock(m_mutex);
        return m_result;
    }
    std::optional<platform::Error> error() {
        std::lock_guard lock(m_mutex);
        return m_error;
    }
    // Lets a test prove that nothing was delivered, or that it was delivered only once.
    int calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    QXBibliographyResult m_result;
    std::optional<platform::Error> m_error;
    int m_calls = 0;
};

// Claims 57 hits but carries three records. Tests expect two sources from it, as the Report is
// left out, and no entry for the property without a value. The film's two directors stand on
// either side of a performer, so they must be gathered by role and not by position.
const std::string Reply57 = R"(<?xml version="1.0" encoding="UTF-8"?>
<bibsearch>
  <property name="recordsinsearch">57</property>
  <property name="query">moby</property>
  <property name="empty"></property>
  <record type="Book"><field name="title">Moby-Dick</field><field name="year">1851</field>
    <person role="Author" first="Herman" last="Melville"/></record>
  <record type="Report"><field name="title">A report</field></record>
  <record type="Film"><field name="title">Moby Dick</field><person role="Director" first="John" last="Huston"/>
    <person role="Performer" first="Gregory" last="Peck"/><person role="Director" last="Second"/></record>
</bibsearch>)";

LoopbackHTTPServer::Reply reply57(const std::string&) {
    return {200, "text/xml; charset=utf-8", Reply57, 0};
}

std::string loopbackMask(uint16_t port) {
    return "http://127.0.0.%@1:" + std::to_string(port);
}

// Waits until the engine has cleared its handler after a delivery.
void waitIdle(QXBibliographyEngine& engine) {
    // Gives up after 500 rounds of 10 ms, about 5 seconds, without reporting it. The caller has to
    // check inProgress itself.
    for (int i = 0; i < 500 && engine.inProgress(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// Pins the exact request text of the plain service and of the SRU catalogue, without any network.
TEST(QXBibliographyEngineTest, RequestAddresses) {
    QXBibliographyService service("http://search%@.example/bib");
    QXBibliographySearch search{"Moby Dick", "ger", std::nullopt, {20, 10}};
    // Host 0 is the primary and fills the placeholder with nothing, while host 2 below puts in its
    // number. A type of nullopt is sent as "All", and the range {20, 10} becomes startIndex 20 and
    // count 10.
    EXPECT_EQ(service.requestURL(service.hostAddress(0), search),
              "http://search.example/bib/Search?keywords=Moby%20Dick&type=All&language=ger&startIndex=20&count=10");
    EXPECT_EQ(service.hostAddress(2), "http://search2.example/bib");
    // Search text never reaches the address unescaped.
    search = {"a&b=c/../x?#@evil.example", "all&x=1", std::string("Book/../.."), {0, 10}};
    // Each reserved character in the three values is percent-encoded, so "a&b" arrives as "a%26b"
    // and cannot begin a parameter of its own.
    EXPECT_EQ(service.requestURL("http://h", search),
              "http://h/Search?keywords=a%26b%3Dc%2F..%2Fx%3F%23%40evil.example&type=Book%2F..%2F..&language=all%26x%3D1"
              "&startIndex=0&count=10");
    QXBibliographySRUService sru;
    search = {"Moby \"Dick\"", "ger", std::nullopt, {20, 10}};
    // Quotes within the search text get a backslash, so they stay part of the quoted term.
    EXPECT_EQ(QXBibliographySRUService::query(search), "woe=\"Moby \\\"Dick\\\"\" and spr=ger");
    search.language = "all) or (x";
    // A language value like this one drops the whole spr clause instead of being written into the
    // query.
    EXPECT_EQ(QXBibliographySRUService::query(search), "woe=\"Moby \\\"Dick\\\"\"");
    // The type filter reaches the catalogue as its material code; "All" and types it cannot filter add nothing.
    const std::pair<const char*, const char*> types[] = {
        {"Book", " and mat=books"}, {"JournalArticle", " and mat=articles"}, {"InternetSite", " and mat=online"},
        {"Film", " and mat=film"},  {"All", ""},                           {"Report", ""},
        {"Book) or (x", ""},
    };
    for (const auto& [type, clause] : types) {
        QXBibliographySearch typed{"x", "ger", std::string(type), {0, 10}};
        EXPECT_EQ(QXBibliographySRUService::query(typed), std::string("woe=\"x\" and spr=ger") + clause) << type;
        const auto parameters = sru.styleSheetParameters(typed);
        // The stylesheet gets a parameter in exactly the cases where the query gets a material
        // clause. An empty clause string is recognised by its first character being the
        // terminator.
        EXPECT_EQ(parameters.empty(), *clause == 0) << type;
    }
    // SRU counts records from 1 and the search range from 0, so start 20 is sent as startRecord
    // 21. The language "all" adds no clause.
    EXPECT_EQ(sru.requestURL(sru.hostAddress(0), {"x", "all", std::nullopt, {20, 10}}),
              "https://services.dnb.de/sru/dnb?version=1.1&operation=searchRetrieve&query=woe%3D%22x%22"
              "&recordSchema=oai_dc&startRecord=21&maximumRecords=10");
    EXPECT_FALSE(sru.hasMirrors());
}

// Takes one page through the whole path: request address, HTTP reply, parsing and delivery.
TEST(QXBibliographyEngineTest, ReadsTheSourcesAndPropertiesOfAPage) {
    LoopbackHTTPServer server("127.0.0.1", reply57);
    ASSERT_TRUE(server.listening());
    auto engine = QXBibliographyEngine::create(
        std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(server.port())));
    Catcher catcher;
    ASSERT_TRUE(engine->startSearch(std::string("moby"), std::string("eng"), std::nullopt, {10, 10}, &catcher));
    ASSERT_TRUE(catcher.wait());
    // The streamed message is evaluated only when the check fails, so the missing error is not
    // dereferenced on success.
    EXPECT_FALSE(catcher.error()) << catcher.error()->localizedDescription();
    auto result = catcher.result();
    // The property without a value is absent from the map, not present as an empty string.
    EXPECT_EQ(result.properties, (std::map<std::string, std::string>{{"recordsinsearch", "57"}, {"query", "moby"}}));
    ASSERT_EQ(result.resultList.size(), 2u);
    EXPECT_EQ(result.resultList[0]->sourceDescription(), "Moby-Dick; Herman Melville; 1851");
    EXPECT_EQ(result.resultList[1]->type(), "Film");
    EXPECT_EQ(result.resultList[1]->stringValueForAttributeDefaults("Director", ""), "John Huston; Second");
    // A found source has no parent until something adds it to a document.
    EXPECT_EQ(result.resultList[1]->parentNode(), nullptr);
    EXPECT_EQ(server.paths(),
              std::vector<std::string>{"/Search?keywords=moby&type=All&language=eng&startIndex=10&count=10"});
    // The delivery reaches the catcher before the engine clears its handler, so asking at once
    // could still find it in progress.
    waitIdle(*engine);
    EXPECT_FALSE(engine->inProgress());
}

// A host that cannot be reached is passed over inside a single search, so the catcher sees a
// success and not the failed first attempt.
TEST(QXBibliographyEngineTest, FallsBackToAMirrorAndStaysThere) {
    // Mirror 1 is 127.0.0.11; nothing listens on the primary 127.0.0.1 at that port.
    LoopbackHTTPServer mirror("127.0.0.11", reply57);
    ASSERT_TRUE(mirror.listening());
    auto engine = QXBibliographyEngine::create(std::make_shared<QXBibliographyService>(loopbackMask(mirror.port())));
    EXPECT_EQ(engine->currentHost(), "http://127.0.0.1:" + std::to_string(mirror.port()));
    Catcher first;
    ASSERT_TRUE(engine->startSearch(std::string("moby"), &first));
    ASSERT_TRUE(first.wait());
    EXPECT_FALSE(first.error());
    EXPECT_EQ(first.result().resultList.size(), 2u);
    EXPECT_EQ(engine->currentHost(), "http://127.0.0.11:" + std::to_string(mirror.port()));
    // A second search is refused while the engine still counts as busy with the first.
    waitIdle(*engine);

    Catcher second;
    ASSERT_TRUE(engine->startSearch(std::string("dick"), &second));
    ASSERT_TRUE(second.wait());
    // Both requests landed on the mirror, so the second search used the host that had worked.
    EXPECT_EQ(mirror.paths().size(), 2u);
    // The short form of startSearch fills in type "All", language "all" and the first ten records.
    EXPECT_EQ(mirror.paths()[1], "/Search?keywords=dick&type=All&language=all&startIndex=0&count=10");
    EXPECT_EQ(engine->currentHost(), "http://127.0.0.11:" + std::to_string(mirror.port()));
}

// With each host refusing the connection, the engine goes through all three and then delivers
// once, with an error and an empty result.
TEST(QXBibliographyEngineTest, NoHostLeftGivesAnEmptyResultAndTheLastError) {
    // Bind and release a port so that nothing listens there on any of the three hosts.
    uint16_t port = 0;
    {
        LoopbackHTTPServer probe("127.0.0.1", reply57);
        port = probe.port();
    }
    auto engine = QXBibliographyEngine::create(std::make_shared<QXBibliographyService>(loopbackMask(port)));
    Catcher catcher;
    ASSERT_TRUE(engine->startSearch(std::string("x"), &catcher));
    ASSERT_TRUE(catcher.wait());
    ASSERT_TRUE(catcher.error());
    EXPECT_EQ(catcher.error()->code, platform::URLConnection::CannotConnect);
    EXPECT_TRUE(catcher.result().empty());
    // The engine is left on the last host it tried, number 2, and nextHost has nothing further to
    // offer.
    EXPECT_EQ(engine->currentHost(), "http://127.0.0.21:" + std::to_string(port));
    EXPECT_FALSE(engine->nextHost());
}

// The reply is held back for half a second, which leaves time to test the engine while a search is
// under way.
TEST(QXBibliographyEngineTest, OneSearchAtATimeAndCancelDeliversNothing) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/xml; charset=utf-8", Reply57, 0.5};
    });
    auto engine = QXBibliographyEngine::create(
        std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(server.port())));
    Catcher first;
    Catcher second;
    // Without a search text no search begins, and the engine stays free for the next call.
    EXPECT_FALSE(engine->startSearch(std::nullopt, &first));
    ASSERT_TRUE(engine->startSearch(std::string("a"), &first));
    EXPECT_TRUE(engine->inProgress());
    // A second search while busy is turned down with false. Changing the handler while busy, or
    // passing a null one, counts as a programming error and throws.
    EXPECT_FALSE(engine->startSearch(std::string("b"), &second));
    EXPECT_THROW(engine->setHandler(&second), platform::InternalInconsistencyException);
    EXPECT_THROW(engine->startSearch(std::string("c"), nullptr), platform::InternalInconsistencyException);
    engine->cancel();
    EXPECT_FALSE(engine->inProgress());
    // A new search may start while the cancelled one still runs; the old completion leaves it alone.
    ASSERT_TRUE(engine->startSearch(std::string("b"), &second));
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.result().resultList.size(), 2u);
    // The server answers one client after the other, so the cancelled reply went out before the
    // second one. The extra 700 ms leave room for a late delivery to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(first.calls(), 0);
    EXPECT_EQ(second.calls(), 1);
    // Cancelling does not take back the request: the server was asked for both searches.
    EXPECT_EQ(server.paths().size(), 2u);
}

// Runs each kind of damaged or unusual reply through a fresh server and engine, and checks both
// the error and the number of sources read.
TEST(QXBibliographyEngineTest, BadRepliesGiveWhatWasReadAndTheError) {
    struct Case {
        const char* name;
        LoopbackHTTPServer::Reply reply;
        // Says whether an error is expected. It is separate from the source count because a reply
        // can give no sources and still no error.
        bool error;
        size_t sources;
    };
    // Without a charset the reply gives nothing and no error, while an unknown charset is an
    // error. The 503 fails although its body is well formed. In the Latin-1 text the string
    // literal is split after \xdf, because the following "e" would otherwise be read as another
    // hex digit.
    const Case cases[] = {
        {"no charset", {200, "text/xml", Reply57, 0}, false, 0},
        {"malformed", {200, "text/xml; charset=utf-8", "<bibsearch><record type=\"Book\">", 0}, true, 0},
        {"not XML", {200, "text/html; charset=utf-8", "Service down", 0}, true, 0},
        {"unknown charset", {200, "text/xml; charset=x-no-such-set", Reply57, 0}, true, 0},
        {"hostile charset", {200, "text/xml; charset=\"../../x\"", Reply57, 0}, true, 0},
        {"server error", {503, "text/xml; charset=utf-8", Reply57, 0}, true, 0},
        {"latin-1", {200, "text/xml; charset=ISO-8859-1",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><bibsearch><record type=\"Book\"><field "
                     "name=\"title\">Gr\xfc\xdf" "e</field></record></bibsearch>",
                     0},
         false, 1},
        {"entity", {200, "text/xml; charset=utf-8",
                    "<!DOCTYPE b [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><bibsearch><record type=\"Book\">"
                    "<field name=\"title\">&x;</field></record></bibsearch>",
                    0},
         false, 1},
    };
    for (const auto& c : cases) {
        // The lambda holds the case by reference. That works because the server is destroyed at
        // the end of each round, while the array is still there.
        LoopbackHTTPServer server("127.0.0.1", [&c](const std::string&) { return c.reply; });
        auto engine = QXBibliographyEngine::create(
            std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(server.port())));
        Catcher catcher;
        ASSERT_TRUE(engine->startSearch(std::string("x"), &catcher)) << c.name;
        ASSERT_TRUE(catcher.wait()) << c.name;
        EXPECT_EQ(catcher.error().has_value(), c.error) << c.name;
        EXPECT_EQ(catcher.result().resultList.size(), c.sources) << c.name;
        if (c.sources == 1) {
            const std::string title = catcher.result().resultList[0]->stringValueForAttributeDefaults("title", "");
            // The entity case still yields its record. This makes sure that no text of the file
            // the entity names has ended up in the title.
            EXPECT_EQ(title.find("root:"), std::string::npos) << c.name;
            if (std::string(c.name) == "latin-1") {
                // The bytes fc and df of the Latin-1 reply must come out as UTF-8, the encoding of
                // this literal.
                EXPECT_EQ(title, "Grüße");
            }
        }
    }
}

// Sets a limit of 0.3 seconds against a reply held back for 3. The server's destructor cuts the
// rest of that delay short.
TEST(QXBibliographyEngineTest, ASlowAnswerPastTheTimeLimitFails) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/xml; charset=utf-8", Reply57, 3};
    });
    auto engine = QXBibliographyEngine::create(
        std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(server.port())));
    engine->setTimeoutInterval(0.3);
    Catcher catcher;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine->startSearch(std::string("x"), &catcher));
    ASSERT_TRUE(catcher.wait());
    // Finishing before the 3 seconds are over shows that the limit ended the search, not the
    // server's answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(catcher.error());
    EXPECT_EQ(catcher.error()->code, platform::URLConnection::TimedOut);
    EXPECT_TRUE(catcher.result().empty());
}

// Calls the connection class directly, without an engine, to check its limits on size, status and
// address scheme.
TEST(QXBibliographyEngineTest, RepliesAreCappedAndRedirectsNotFollowed) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string& path) {
        if (path == "/redirect")
            return LoopbackHTTPServer::Reply{302, "", "", 0};
        return LoopbackHTTPServer::Reply{200, "text/plain", std::string(5000, 'x'), 0};
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // The body has 5000 bytes and the cap is 4096, so the call fails with ReplyTooLong and gives
    // no partial body.
    platform::URLRequest request{base + "/big", 5, 4096};
    platform::Error error;
    EXPECT_FALSE(platform::URLConnection::sendSynchronousRequest(request, nullptr, &error));
    EXPECT_EQ(error.code, platform::URLConnection::ReplyTooLong);
    // The cap is inclusive: a body of exactly 5000 bytes passes.
    request.maximumBodyLength = 5000;
    platform::URLResponse response;
    auto body = platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->length(), 5000u);
    EXPECT_EQ(response.MIMEType, "text/plain");
    EXPECT_EQ(response.textEncodingName, "");
    request.url = base + "/redirect";
    body = platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    ASSERT_TRUE(body);
    // A 302 counts as a completed reply, and its status is left for the caller to judge.
    EXPECT_EQ(response.statusCode, 302);
    // The three requests are the two for /big and the one for /redirect.
    EXPECT_EQ(server.paths().size(), 3u);
    // An address that is not HTTP gives no body, even though the file may exist on the machine.
    request.url = "file:///etc/passwd";
    EXPECT_FALSE(platform::URLConnection::sendSynchronousRequest(request, nullptr, &error));
}

// Feeds a Dublin Core reply through the named stylesheet and checks how the library's notation is
// taken apart.
TEST(QXBibliographyEngineTest, TheCatalogueAdapterMapsSRURecords) {
    const std::string sru = R"(<?xml version="1.0" encoding="UTF-8"?>
<searchRetrieveResponse xmlns="http://www.loc.gov/zing/srw/">
  <version>1.1</version><numberOfRecords>123</numberOfRecords>
  <records>
    <record><recordSchema>oai_dc</recordSchema><recordPacking>xml</recordPacking><recordData>
      <dc xmlns="http://www.openarchives.org/OAI/2.0/oai_dc/" xmlns:dc="http://purl.org/dc/elements/1.1/"
          xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
        <dc:title>Moby Dick / Herman Melville</dc:title>
        <dc:creator>Melville, Herman [Verfasser]</dc:creator>
        <dc:creator>Rathjen, Friedhelm</dc:creator>
        <dc:publisher>Hamburg : Jung und Jung</dc:publisher>
        <dc:date>2016</dc:date>
        <dc:identifier xsi:type="tel:ISBN">978-3-99027-079-6</dc:identifier>
        <dc:language>ger</dc:language>
      </dc>
    </recordData><recordPosition>1</recordPosition></record>
    <record><recordData><dc xmlns="http://www.openarchives.org/OAI/2.0/oai_dc/"
        xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Wale</dc:title><dc:creator>Anonymous</dc:creator>
    </dc></recordData></record>
  </records>
  <nextRecordPosition>3</nextRecordPosition>
</searchRetrieveResponse>)";
    platform::URLResponse response;
    response.textEncodingName = "UTF-8";
    platform::Error error;
    auto result = QXBibliographyEngine::resultFromReply(platform::Data(sru), response, "sru2zvbib", &error);
    // The error is filled in only on failure, so an empty domain means success.
    EXPECT_TRUE(error.domain.empty()) << error.localizedDescription();
    // This is the catalogue's total, not the number of records on the page, which is two.
    EXPECT_EQ(result.properties.at("recordsinsearch"), "123");
    ASSERT_EQ(result.resultList.size(), 2u);
    const auto& book = *result.resultList[0];
    // The title loses " / Herman Melville", "Melville, Herman [Verfasser]" is turned round and
    // loses its role, and "Hamburg : Jung und Jung" is split into city and publisher.
    EXPECT_EQ(book.sourceDescription(), "Moby Dick; Herman Melville, Friedhelm Rathjen; 2016; Hamburg; Jung und Jung; "
                                         "978-3-99027-079-6");
    // A creator without a comma stays a single name. The expected text has two spaces in front of
    // it.
    EXPECT_EQ(result.resultList[1]->sourceDescription(), "Wale;  Anonymous");
}

// The same four records are read twice, first with the type worked out for each record and then
// with a type imposed from outside.
TEST(QXBibliographyEngineTest, TheCatalogueAdapterTypesItsRecords) {
    const std::string sru = R"(<?xml version="1.0" encoding="UTF-8"?>
<searchRetrieveResponse xmlns="http://www.loc.gov/zing/srw/"><numberOfRecords>4</numberOfRecords><records>
  <record><recordData><dc xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title>Walfang heute</dc:title><dc:creator>Ahab, Kapitän</dc:creator><dc:date>2019</dc:date>
    <dc:source>In: Meereskunde 12 (2019)</dc:source></dc></recordData></record>
  <record><recordData><dc xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title>Wale im Netz</dc:title><dc:type>Online-Ressource</dc:type>
    <dc:identifier>https://wale.example/atlas</dc:identifier></dc></recordData></record>
  <record><recordData><dc xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title>Moby Dick</dc:title><dc:creator>Huston, John</dc:creator><dc:type>MovingImage</dc:type>
    <dc:date>1956</dc:date></dc></recordData></record>
  <record><recordData><dc xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title>Wale</dc:title><dc:publisher>Berlin : Meer</dc:publisher></dc></recordData></record>
</records></searchRetrieveResponse>)";
    platform::URLResponse response;
    response.textEncodingName = "UTF-8";
    // Returns the sources along with their types, so the attributes can be checked without reading
    // the reply again.
    auto typesOf = [&](const platform::XSLTStylesheet::Parameters& parameters) {
        platform::Error error;
        auto result = QXBibliographyEngine::resultFromReply(platform::Data(sru), response, "sru2zvbib", &error,
                                                            parameters);
        EXPECT_TRUE(error.domain.empty()) << error.localizedDescription();
        std::vector<std::string> types;
        for (const auto& source : result.resultList)
            types.push_back(source->type());
        return std::make_pair(types, result.resultList);
    };
    // Without a filter each record shows its type.
    auto [types, sources] = typesOf({});
    // In order these are a record with an "In:" source, an online resource with a web address, a
    // MovingImage, and a plain record that falls back to Book.
    EXPECT_EQ(types, (std::vector<std::string>{"JournalArticle", "InternetSite", "Film", "Book"}));
    ASSERT_EQ(sources.size(), 4u);
    // The leading "In: " is cut off and the rest becomes the journal name.
    EXPECT_EQ(sources[0]->stringValueForAttributeDefaults("journalname", ""), "Meereskunde 12 (2019)");
    EXPECT_EQ(sources[0]->stringValueForAttributeDefaults("Author", ""), "Kapitän Ahab");
    EXPECT_EQ(sources[1]->stringValueForAttributeDefaults("url", ""), "https://wale.example/atlas");
    // The creator of a film is stored as its director, while the article above stores its creator
    // as the author.
    EXPECT_EQ(sources[2]->stringValueForAttributeDefaults("Director", ""), "John Huston");
    EXPECT_EQ(sources[2]->stringValueForAttributeDefaults("year", ""), "1956");
    EXPECT_EQ(sources[3]->stringValueForAttributeDefaults("city", ""), "Berlin");
    // A filtered search makes every record of the type asked for.
    EXPECT_EQ(typesOf({{"type", "Film"}}).first, std::vector<std::string>(4, "Film"));
}
