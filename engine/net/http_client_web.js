// JavaScript side of the browser's HttpClient (http_client_web.cpp), linked with --js-library.
// Each request is one fetch() under a token the C++ side chose; its outcome waits here until
// guardline_http_take copies it into the wasm heap. Keep-alive requests (`keepalive: true`) are
// finished by the browser even after the page is gone; a cancelled request's outcome is ignored.
mergeInto(LibraryManager.library, {
  $GuardlineHttp: {
    running: {},   // token -> { request, attempt, controller, timer, timedOut }
    finished: {},  // token -> { body: Uint8Array, headers: string }

    start: function (token, keepAlive) {
      var entry = GuardlineHttp.running[token];
      var attempt = ++entry.attempt;
      var request = entry.request;
      var controller = new AbortController();
      entry.controller = controller;
      entry.timedOut = false;
      if (entry.timer) clearTimeout(entry.timer);
      entry.timer = request.timeoutMs > 0 ? setTimeout(function () {
        entry.timedOut = true;
        controller.abort();
      }, request.timeoutMs) : 0;
      var init = { method: request.method, headers: request.headers, signal: controller.signal,
                   cache: 'no-store', redirect: 'follow', keepalive: keepAlive };
      if (request.body) init.body = request.body;
      var finish = function (status, body, headers, flags) {
        var current = GuardlineHttp.running[token];
        if (current !== entry || entry.attempt !== attempt) return;  // cancelled
        if (entry.timer) clearTimeout(entry.timer);
        delete GuardlineHttp.running[token];
        GuardlineHttp.finished[token] = { body: body, headers: headers };
        Module['_guardline_http_done'](token, status, body.length, lengthBytesUTF8(headers), flags);
      };
      var attemptFetch;
      try {
        attemptFetch = fetch(request.url, init);
      } catch (e) {
        attemptFetch = Promise.reject(e);
      }
      attemptFetch.then(function (response) {
        var headers = '';
        response.headers.forEach(function (value, name) { headers += name + ': ' + value + '\r\n'; });
        return response.arrayBuffer().then(function (buffer) {
          finish(response.status, new Uint8Array(buffer), headers, 0);
        });
      }).catch(function () {
        // 1: the time-out expired; 2: no answer (network, CORS, or the keep-alive budget).
        finish(0, new Uint8Array(0), '', entry.timedOut ? 1 : 2);
      });
    },
  },

  // Starts a request. `headers` is "name\nvalue\n..." (names and values hold no line breaks).
  guardline_http_start__deps: ['$GuardlineHttp'],
  guardline_http_start: function (token, method, url, headers, body, bodyLength, timeoutMs, keepAlive) {
    var lines = UTF8ToString(headers).split('\n');
    var list = [];
    for (var i = 0; i + 1 < lines.length; i += 2) list.push([lines[i], lines[i + 1]]);
    GuardlineHttp.running[token] = {
      request: { method: UTF8ToString(method), url: UTF8ToString(url), headers: list,
                 body: bodyLength > 0 ? HEAPU8.slice(body, body + bodyLength) : null, timeoutMs: timeoutMs },
      attempt: 0, controller: null, timer: 0, timedOut: false,
    };
    GuardlineHttp.start(token, keepAlive !== 0);
  },

  // Aborts a running request and forgets it; its outcome never comes back.
  guardline_http_cancel__deps: ['$GuardlineHttp'],
  guardline_http_cancel: function (token) {
    var entry = GuardlineHttp.running[token];
    delete GuardlineHttp.running[token];
    delete GuardlineHttp.finished[token];
    if (!entry) return;
    if (entry.timer) clearTimeout(entry.timer);
    entry.attempt = -1;
    if (entry.controller) entry.controller.abort();
  },

  // Copies a finished request's body and header text (NUL-terminated) out and forgets it.
  guardline_http_take__deps: ['$GuardlineHttp'],
  guardline_http_take: function (token, body, headers, headersSize) {
    var done = GuardlineHttp.finished[token];
    delete GuardlineHttp.finished[token];
    if (!done) return;
    if (body && done.body.length) HEAPU8.set(done.body, body);
    if (headers && headersSize > 0) stringToUTF8(done.headers, headers, headersSize);
  },
});
