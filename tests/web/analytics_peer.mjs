// Stand-ins for the outside analytics services, answering on the browser test's own loopback
// server (same origin as the page, so no CORS): the identity pool and the data stream (POST /,
// routed on X-Amz-Target; stream calls must carry a valid AWS signature, recomputed here),
// GameAnalytics (/v2/<key>/init and /events, HMAC of the body as sent), Facebook app events
// (/<app>/activities) and the suspend-time fallback (/events). Every request is kept with what
// was found wrong with it, so that the test can assert on bodies, headers and signatures.
import { createHash, createHmac, randomUUID } from 'node:crypto';
import { gunzipSync } from 'node:zlib';

// Test-only identities and keys: nothing here is a real secret.
export const TEST_KEYS = {
  region: 'us-west-2',
  stream: 'guardline-web-test',
  identityPool: 'us-west-2:00000000-0000-4000-8000-000000000001',
  identityId: 'us-west-2:11111111-2222-4333-8444-555555555555',
  accessKey: 'ASIAWEBTESTACCESSKEY',
  secretKey: 'web-test-secret-access-key-not-real',
  sessionToken: 'web-test-session-token',
  gaGameKey: 'webtestgamekey',
  gaSecretKey: 'web-test-ga-secret',
  facebookAppId: '424242',
  facebookClientToken: 'web-test-client-token',
};

// The page's analytics_settings.json pointing every service at `base` (http://127.0.0.1:port).
export function settingsFor(base) {
  return {
    kinesis_stream: TEST_KEYS.stream,
    kinesis_region: TEST_KEYS.region,
    cognito_identity_pool: TEST_KEYS.identityPool,
    kinesis_endpoint: base + '/',
    cognito_endpoint: base + '/',
    analytics_https_endpoint: base + '/events',
    ga_game_key: TEST_KEYS.gaGameKey,
    ga_secret_key: TEST_KEYS.gaSecretKey,
    ga_url: base,
    facebook_app_id: TEST_KEYS.facebookAppId,
    facebook_client_token: TEST_KEYS.facebookClientToken,
    facebook_url: base,
    // Every record the data-stream provider makes is named on the page's console ("<id> <type>"),
    // so that the test knows what was made whatever the page loses.
    analytics_record_log: '/dev/stdout',
  };
}

const sha256Hex = (data) => createHash('sha256').update(data).digest('hex');
const hmac = (key, data) => createHmac('sha256', key).update(data).digest();

// The AWS signature (SigV4) of POST / with no query, over the named signed headers.
export function sigV4Signature({ amzDate, region, service, signedHeaders, headers, body, secretKey }) {
  const date = amzDate.slice(0, 8);
  const names = signedHeaders.split(';');
  const canonicalHeaders = names.map((n) => n + ':' + String(headers[n] ?? '').trim().replace(/\s+/g, ' ') + '\n').join('');
  const canonical = ['POST', '/', '', canonicalHeaders, signedHeaders, sha256Hex(body)].join('\n');
  const scope = `${date}/${region}/${service}/aws4_request`;
  const toSign = ['AWS4-HMAC-SHA256', amzDate, scope, sha256Hex(canonical)].join('\n');
  let key = hmac('AWS4' + secretKey, date);
  for (const part of [region, service, 'aws4_request']) key = hmac(key, part);
  return createHmac('sha256', key).update(toSign).digest('hex');
}

// Checks sigV4Signature against the published test suite's vectors; throws when it is wrong, so
// that a peer which would accept any signature never runs.
export function selfCheckSigV4() {
  const common = { amzDate: '20150830T123600Z', region: 'us-east-1', service: 'service',
                   secretKey: 'wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY' };
  const cases = [
    { signedHeaders: 'host;x-amz-date', body: '',
      headers: { host: 'example.amazonaws.com', 'x-amz-date': common.amzDate },
      expected: '5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b' },
    { signedHeaders: 'content-type;host;x-amz-date', body: 'Param1=value1',
      headers: { 'content-type': 'application/x-www-form-urlencoded', host: 'example.amazonaws.com', 'x-amz-date': common.amzDate },
      expected: 'ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a' },
  ];
  for (const c of cases) {
    const got = sigV4Signature({ ...common, ...c });
    if (got !== c.expected) throw new Error(`the peer's SigV4 gives ${got}, not the published ${c.expected}`);
  }
}

// Empty when the request's AWS signature (SigV4, POST / with no query) is right; else why not.
export function checkSigV4(headers, body, secretKey) {
  const auth = headers['authorization'] || '';
  const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/([^/]+)\/aws4_request, SignedHeaders=([a-z0-9;-]+), Signature=([0-9a-f]{64})$/.exec(auth);
  if (!m) return 'malformed Authorization: ' + auth;
  const [, accessKey, date, region, service, signedHeaders, signature] = m;
  const amzDate = headers['x-amz-date'] || '';
  if (!/^\d{8}T\d{6}Z$/.test(amzDate) || amzDate.slice(0, 8) !== date) return 'bad X-Amz-Date ' + amzDate;
  if (accessKey !== TEST_KEYS.accessKey) return 'unknown access key ' + accessKey;
  if (region !== TEST_KEYS.region || service !== 'kinesis') return `scope ${region}/${service}`;
  const names = signedHeaders.split(';');
  for (const needed of ['host', 'x-amz-date', 'x-amz-target', 'content-type', 'x-amz-security-token'])
    if (!names.includes(needed)) return 'header not signed: ' + needed;
  const expected = sigV4Signature({ amzDate, region, service, signedHeaders, headers, body, secretKey });
  return expected === signature ? '' : `signature mismatch (sent ${signature}, expected ${expected})`;
}

// The JSON objects of a text that holds several one after another ({...}{...}).
export function splitJsonObjects(text) {
  const out = [];
  let depth = 0, start = -1, inString = false, escaped = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') inString = true;
    else if (c === '{') { if (depth++ === 0) start = i; }
    else if (c === '}' && --depth === 0) out.push(JSON.parse(text.slice(start, i + 1)));
  }
  if (depth !== 0) throw new Error('unbalanced JSON text');
  return out;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

export class AnalyticsPeer {
  constructor() {
    this.settingsOn = true;  // the page's analytics_settings.json is served
    this.hold = new Set();  // kinds whose answers wait for release()
    this.held = [];         // the answers waiting
    // How the fallback endpoint answers: 'ok' (200 and the gateway's JSON), 'fail' (500) or
    // 'silent' (never: the connection is left open until dropSilent()).
    this.fallbackAnswer = 'ok';
    this.silent = [];
    this.started = Date.now();
    this.requests = [];  // { kind, at, headers, body (Buffer), problems: [] , records?: [] }
    this.shards = [
      { ShardId: 'shardId-000000000000', HashKeyRange: { StartingHashKey: '0', EndingHashKey: '170141183460469231731687303715884105727' } },
      { ShardId: 'shardId-000000000001', HashKeyRange: { StartingHashKey: '170141183460469231731687303715884105728', EndingHashKey: '340282366920938463463374607431768211455' } },
    ];
  }

  of(kind) { return this.requests.filter((r) => r.kind === kind); }

  // Sends the answers held back and holds none from now on.
  release() {
    this.hold.clear();
    for (const answer of this.held.splice(0)) answer();
  }

  // Every stream record shipped (put or fallback post), with where it came from and whether the
  // service took it (`delivered`: answered as a success; a failed or unanswered post is not).
  records() {
    return this.requests.flatMap((r) => (r.records || []).map((record) => ({ record, kind: r.kind, at: r.at,
                                                                            delivered: r.delivered === true })));
  }

  // Ids of the stream records the services took.
  deliveredIds() {
    return new Set(this.records().filter((r) => r.delivered).map((r) => r.record.event_info_id));
  }

  // Drops the connections of the posts left unanswered.
  dropSilent() {
    for (const response of this.silent.splice(0)) response.socket?.destroy();
  }

  // Handles the request when it is one of ours (true); the static server serves the rest.
  handle(request, body, response) {
    if (request.method !== 'POST') return false;
    const url = new URL(request.url, 'http://127.0.0.1');
    const headers = request.headers;
    const entry = { kind: '', at: Date.now(), headers, body, problems: [] };
    const answer = (status, value, type = 'application/json') => {
      const send = () => {
        // The page may have gone meanwhile, and its connection with it.
        if (response.destroyed) return;
        response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
        response.end(typeof value === 'string' ? value : JSON.stringify(value));
      };
      if (this.hold.has(entry.kind)) {
        entry.held = true;
        this.held.push(send);
      } else {
        send();
      }
    };
    const target = headers['x-amz-target'] || '';
    if (url.pathname === '/' && target.startsWith('AWSCognitoIdentityService.')) {
      entry.kind = 'cognito:' + target.split('.')[1];
      this.requests.push(entry);
      if (headers['authorization']) entry.problems.push('identity calls are unsigned');
      if (headers['content-type'] !== 'application/x-amz-json-1.1') entry.problems.push('content type ' + headers['content-type']);
      const json = JSON.parse(body.toString('utf8'));
      if (target.endsWith('.GetId')) {
        if (json.IdentityPoolId !== TEST_KEYS.identityPool) entry.problems.push('pool ' + json.IdentityPoolId);
        answer(200, { IdentityId: TEST_KEYS.identityId });
      } else {
        if (json.IdentityId !== TEST_KEYS.identityId) entry.problems.push('identity ' + json.IdentityId);
        answer(200, { IdentityId: TEST_KEYS.identityId, Credentials: {
          AccessKeyId: TEST_KEYS.accessKey, SecretKey: TEST_KEYS.secretKey, SessionToken: TEST_KEYS.sessionToken,
          Expiration: Math.floor(Date.now() / 1000) + 3600 } });
      }
      return true;
    }
    if (url.pathname === '/' && target.startsWith('Kinesis_20131202.')) {
      entry.kind = 'kinesis:' + target.split('.')[1];
      this.requests.push(entry);
      const why = checkSigV4(headers, body, TEST_KEYS.secretKey);
      if (why) entry.problems.push(why);
      if (headers['x-amz-security-token'] !== TEST_KEYS.sessionToken) entry.problems.push('no session token');
      const json = JSON.parse(body.toString('utf8'));
      if (json.StreamName !== TEST_KEYS.stream) entry.problems.push('stream ' + json.StreamName);
      if (why) {
        answer(403, { __type: 'InvalidSignatureException', message: why });
      } else if (entry.kind === 'kinesis:DescribeStream') {
        answer(200, { StreamDescription: { StreamName: TEST_KEYS.stream, StreamStatus: 'ACTIVE', Shards: this.shards, HasMoreShards: false } });
      } else {
        entry.records = [];
        for (const r of json.Records || []) {
          const text = Buffer.from(r.Data, 'base64').toString('utf8');
          try { entry.records.push(...splitJsonObjects(text)); } catch (e) { entry.problems.push('record data: ' + e.message); }
          if (!this.shards.some((s) => s.HashKeyRange.EndingHashKey === r.ExplicitHashKey)) entry.problems.push('hash key ' + r.ExplicitHashKey);
        }
        entry.delivered = true;
        answer(200, { FailedRecordCount: 0, Records: (json.Records || []).map((_, i) => ({ SequenceNumber: String(1000 + i), ShardId: this.shards[i % 2].ShardId })) });
      }
      return true;
    }
    const ga = /^\/v2\/([^/]+)\/(init|events)$/.exec(url.pathname);
    if (ga) {
      entry.kind = 'ga:' + ga[2];
      this.requests.push(entry);
      if (ga[1] !== TEST_KEYS.gaGameKey) entry.problems.push('game key ' + ga[1]);
      const signature = createHmac('sha256', TEST_KEYS.gaSecretKey).update(body).digest('base64');
      if (headers['authorization'] !== signature) entry.problems.push('HMAC mismatch');
      let text = body;
      if (headers['content-encoding'] === 'gzip') text = gunzipSync(body);
      const json = JSON.parse(text.toString('utf8'));
      entry.json = json;
      if (ga[2] === 'init') {
        for (const field of ['platform', 'os_version', 'sdk_version']) if (typeof json[field] !== 'string') entry.problems.push('init without ' + field);
        if (json.platform !== 'webgl' || !String(json.os_version).startsWith('webgl ')) entry.problems.push('init names the platform ' + json.platform + ' / ' + json.os_version);
        answer(200, { enabled: true, server_ts: Math.floor(Date.now() / 1000) });
      } else {
        if (!Array.isArray(json)) entry.problems.push('events are not a list');
        for (const event of Array.isArray(json) ? json : []) {
          if (event.v !== 2 || !UUID.test(event.session_id) || !(event.session_num >= 1) || !Number.isInteger(event.client_ts))
            entry.problems.push('event fields: ' + JSON.stringify(event).slice(0, 200));
          if (event.platform !== 'webgl') entry.problems.push('event names the platform ' + event.platform);
          if (event.category === 'progression' && !/^(Start|Fail|Complete):[A-Za-z0-9 \-_.()!?]{1,64}(:[A-Za-z0-9 \-_.()!?]{1,64}){0,2}$/.test(event.event_id))
            entry.problems.push('progression id ' + event.event_id);
        }
        answer(200, {});
      }
      return true;
    }
    const fb = /^\/(?:v[\d.]+\/)?([^/]+)\/activities$/.exec(url.pathname);
    if (fb) {
      entry.kind = 'facebook';
      this.requests.push(entry);
      let text = body;
      if (headers['content-encoding'] === 'gzip') text = gunzipSync(body);
      const form = new URLSearchParams(text.toString('utf8'));
      entry.form = Object.fromEntries(form);
      if (fb[1] !== TEST_KEYS.facebookAppId) entry.problems.push('app ' + fb[1]);
      if (form.get('access_token') !== TEST_KEYS.facebookAppId + '|' + TEST_KEYS.facebookClientToken) entry.problems.push('token');
      if (form.get('event') !== 'CUSTOM_APP_EVENTS' && form.get('event') !== 'MOBILE_APP_INSTALL') entry.problems.push('event kind ' + form.get('event'));
      try {
        for (const e of JSON.parse(form.get('custom_events') || '[]'))
          if (!/^[A-Za-z0-9_][A-Za-z0-9 _-]{0,39}$/.test(e._eventName) || !Number.isInteger(e._logTime)) entry.problems.push('custom event ' + JSON.stringify(e));
      } catch (e) { entry.problems.push('custom_events: ' + e.message); }
      answer(200, { success: true });
      return true;
    }
    if (url.pathname === '/events') {
      entry.kind = 'fallback';
      this.requests.push(entry);
      if (headers['content-type'] !== 'application/x-www-form-urlencoded') entry.problems.push('content type ' + headers['content-type']);
      try {
        // The body is the records' JSON texts, one after another, form-encoded as a whole.
        const text = decodeURIComponent(body.toString('latin1').replace(/\+/g, ' '));
        entry.records = splitJsonObjects(text);
      } catch (e) { entry.problems.push('body: ' + e.message); }
      entry.answered = this.fallbackAnswer;
      if (this.fallbackAnswer === 'silent') {
        this.silent.push(response);
      } else if (this.fallbackAnswer === 'fail') {
        answer(500, { error: 'the test collector is failing' });
      } else {
        entry.delivered = true;
        answer(200, { ok: true, id: randomUUID() });
      }
      return true;
    }
    return false;
  }
}
