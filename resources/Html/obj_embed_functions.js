// Functions the exported pages call: embedding media objects and remembering which entries of a tree
// list are open.

function qxSetCookie(name, value) {
    document.cookie = name + "=" + encodeURIComponent(value) + "; path=/";
}

function qxGetCookie(name) {
    var parts = document.cookie.split(";");
    for (var i = 0; i < parts.length; i++) {
        var part = parts[i].replace(/^\s+/, "");
        if (part.indexOf(name + "=") === 0)
            return decodeURIComponent(part.substring(name.length + 1));
    }
    return "";
}

// Opens or closes the entry with the id and remembers the open entries under the cookie name.
function qxToggleEntry(cookieName, id) {
    var element = document.getElementById(id);
    if (!element)
        return;
    var open = element.style.display === "none";
    element.style.display = open ? "block" : "none";
    var ids = qxGetCookie(cookieName).split(",").filter(function (entry) { return entry && entry !== id; });
    if (open)
        ids.push(id);
    qxSetCookie(cookieName, ids.join(","));
}

// Opens the entries remembered under the cookie name.
function qxRestoreEntries(cookieName) {
    var ids = qxGetCookie(cookieName).split(",");
    for (var i = 0; i < ids.length; i++) {
        var element = ids[i] ? document.getElementById(ids[i]) : null;
        if (element)
            element.style.display = "block";
    }
}

// Writes the element that plays a media file into the page.
function qxEmbedObject(source, type, width, height) {
    var element = document.createElement("object");
    element.data = source;
    element.type = type;
    element.width = width;
    element.height = height;
    document.currentScript.parentNode.insertBefore(element, document.currentScript);
}
