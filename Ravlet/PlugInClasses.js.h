#pragma once
// The script classes PlugIn, PlugIn.Action, PlugIn.Library and
// PlugIn.Handler, written in script. Evaluating the text installs the global
// PlugIn and answers the internal object through which the context builds
// plug-in objects and calls their items.
//
// Item constructors work only while the context evaluates an item script of
// their kind (the item "user key"), so that every item object knows its
// plug-in and identifier. Item state lives in a private map, so the accessor
// properties keep working on frozen item objects.

namespace zk::Ravlet {

inline constexpr const char* plugInClassesSource = R"JS((function () {
'use strict';
const userKey = 'com.varoworks.Ravlet.PlugInItemRuntimeContext.';
const items = new WeakMap();
const plugIns = new WeakMap();
let building = null;
let host = null;

function typeName(value) {
    if (value === null) return 'null';
    if (Array.isArray(value)) return 'Array';
    if (typeof value === 'object' || typeof value === 'function')
        return (value.constructor && value.constructor.name) || 'Object';
    return typeof value === 'number' ? 'Number' : typeof value === 'string' ? 'String'
        : typeof value === 'boolean' ? 'Boolean' : typeof value;
}
function requireFunction(context, value) {
    if (value === undefined || value === null)
        throw new Error(context + ' requires a non-null value');
    if (typeof value !== 'function')
        throw new Error(context + ' requires a value of type Function, but was given a value of type ' + typeName(value));
    return value;
}
function optionalFunction(context, value) {
    if (value === undefined || value === null) return null;
    if (typeof value !== 'function')
        throw new Error(context + ' requires a value of type Function, but was given a value of type ' + typeName(value));
    return value;
}
function itemState(item, className) {
    const state = items.get(item);
    if (!state) throw new TypeError('Not a ' + className);
    if (state.unregistered) throw new Error(className + ' has been unregistered');
    if (!state.plugIn) throw new Error(className + ' has no PlugIn');
    return state;
}
function plugInState(plugIn) {
    const state = plugIns.get(plugIn);
    if (!state) throw new TypeError('Not a PlugIn');
    if (state.invalid) throw new Error('PlugIn has been invalidated');
    return state;
}
function newItem(kind, item) {
    if (!building || building.kind !== kind)
        throw new Error('Missing required user key ' + userKey + kind);
    const state = { kind: kind, plugIn: building.plugIn, identifier: building.identifier, unregistered: false };
    items.set(item, state);
    return state;
}

class PlugIn {
    constructor() { throw new TypeError('PlugIn objects are made by the application'); }
    get identifier() { return plugInState(this).info.identifier; }
    get version() { return new Version(plugInState(this).info.version); }
    get displayName() { return plugInState(this).info.displayName; }
    get author() { return plugInState(this).info.author; }
    get description() { return plugInState(this).info.description; }
    get libraries() { return Array.from(plugInState(this).libraries.values()); }
    get actions() { return Array.from(plugInState(this).actions.values()); }
    get handlers() { return Array.from(plugInState(this).handlers.values()); }
    library(identifier) { return plugInState(this).libraries.get(String(identifier)) || null; }
    action(identifier) { return plugInState(this).actions.get(String(identifier)) || null; }
    handler(identifier) { return plugInState(this).handlers.get(String(identifier)) || null; }
    static find(identifier, minimumVersion) {
        const plugIn = host ? host.find(String(identifier)) : null;
        if (plugIn && minimumVersion !== undefined && minimumVersion !== null) {
            const minimum = minimumVersion instanceof Version ? minimumVersion : new Version(String(minimumVersion));
            if (!plugIn.version.atLeast(minimum)) return null;
        }
        return plugIn;
    }
    static get all() { return host ? host.all() : []; }
}

class Action {
    constructor(perform) {
        const state = newItem('Action', this);
        state.perform = requireFunction('PlugIn.Action constructor argument "perform" at index 0', perform);
        state.validate = null;
    }
    get name() { return itemState(this, 'PlugIn.Action').identifier; }
    get plugIn() { return itemState(this, 'PlugIn.Action').plugIn; }
    get perform() { return itemState(this, 'PlugIn.Action').perform; }
    get validate() { return itemState(this, 'PlugIn.Action').validate; }
    set validate(f) { itemState(this, 'PlugIn.Action').validate = optionalFunction('PlugIn.Action.validate', f); }
}
class Library {
    constructor(version) {
        const state = newItem('Library', this);
        const context = 'PlugIn.Library constructor argument "version" at index 0';
        if (version === undefined || version === null) throw new Error(context + ' requires a non-null value');
        // Kept as text: a Version object lives only as long as the call that
        // made it, while the library lives as long as its plug-in.
        state.versionString = (version instanceof Version ? version : new Version(String(version))).versionString;
    }
    get name() { return itemState(this, 'PlugIn.Library').identifier; }
    get plugIn() { return itemState(this, 'PlugIn.Library').plugIn; }
    get version() { return new Version(itemState(this, 'PlugIn.Library').versionString); }
}
class Handler {
    constructor(invoke) {
        const state = newItem('Handler', this);
        state.invoke = requireFunction('PlugIn.Handler constructor argument "invoke" at index 0', invoke);
        state.willAttach = null;
        state.willDetach = null;
    }
    get name() { return itemState(this, 'PlugIn.Handler').identifier; }
    get plugIn() { return itemState(this, 'PlugIn.Handler').plugIn; }
    get invoke() { return itemState(this, 'PlugIn.Handler').invoke; }
    get willAttach() { return itemState(this, 'PlugIn.Handler').willAttach; }
    set willAttach(f) { itemState(this, 'PlugIn.Handler').willAttach = optionalFunction('PlugIn.Handler.willAttach', f); }
    get willDetach() { return itemState(this, 'PlugIn.Handler').willDetach; }
    set willDetach(f) { itemState(this, 'PlugIn.Handler').willDetach = optionalFunction('PlugIn.Handler.willDetach', f); }
}
// Text forms: "[object NAME: DESCRIPTION]" for an object ("[object NAME]"
// without a description, "[object NAME: INVALID REASON]" once it is no longer
// valid), "[object NAMEConstructor]" for the class itself and
// "[object NAMEPrototype]" for its prototype. Arithmetic on an object works
// on this text, which is no number.
function defineTextForms(cls, name, describe) {
    Object.defineProperty(cls, 'toString', {
        value: function () { return this === cls ? '[object ' + name + 'Constructor]' : Function.prototype.toString.call(this); }
    });
    Object.defineProperty(cls.prototype, 'toString', {
        value: function () {
            if (this === cls.prototype) return '[object ' + name + 'Prototype]';
            let description;
            try { description = describe(this); } catch (e) { return '[object ' + name + ': INVALID ' + e.message + ']'; }
            return description ? '[object ' + name + ': ' + description + ']' : '[object ' + name + ']';
        }
    });
}
defineTextForms(PlugIn, 'PlugIn', function (p) { return plugInState(p).info.identifier; });
function itemDescription(className) {
    return function (item) {
        const state = itemState(item, className);
        return plugInState(state.plugIn).info.identifier + '/' + state.identifier;
    };
}
defineTextForms(Action, 'PlugIn.Action', itemDescription('PlugIn.Action'));
defineTextForms(Handler, 'PlugIn.Handler', itemDescription('PlugIn.Handler'));
defineTextForms(Library, 'PlugIn.Library', function (library) {
    const state = itemState(library, 'PlugIn.Library');
    return state.identifier + ' v' + state.versionString;
});
Object.defineProperty(PlugIn, 'Action', { value: Action });
Object.defineProperty(PlugIn, 'Library', { value: Library });
Object.defineProperty(PlugIn, 'Handler', { value: Handler });
Object.defineProperty(globalThis, 'PlugIn', { value: PlugIn });

const classes = { Action: Action, Library: Library, Handler: Handler };
function stateObject(state) {
    const object = {};
    for (const key of Object.keys(state || {})) object[key] = state[key];
    return object;
}
function plainState(object) {
    if (object === null || typeof object !== 'object') return {};
    const out = {};
    for (const key of Object.keys(object)) out[key] = object[key];
    return out;
}
return {
    setHost(find, all) { host = { find: find, all: all }; },
    makePlugIn(info) {
        const plugIn = Object.create(PlugIn.prototype);
        plugIns.set(plugIn, { info: info, invalid: false, libraries: new Map(), actions: new Map(), handlers: new Map() });
        return Object.freeze(plugIn);
    },
    beginItem(kind, plugIn, identifier) { building = { kind: kind, plugIn: plugIn, identifier: identifier }; },
    endItem() { building = null; },
    addItem(kind, plugIn, identifier, item) {
        if (!(item instanceof classes[kind])) {
            throw new Error('Script ' + identifier + ' did not evaluate to an instance of PlugIn.' + kind +
                            ', but instead returned ' + typeName(item) + '.');
        }
        const state = plugIns.get(plugIn);
        if (kind !== 'Library')
            for (const [name, library] of state.libraries)
                Object.defineProperty(item, name, { value: library, enumerable: true });
        Object.freeze(item);
        const map = kind === 'Action' ? state.actions : kind === 'Handler' ? state.handlers : state.libraries;
        map.set(identifier, item);
    },
    invalidate(plugIn) {
        const state = plugIns.get(plugIn);
        if (!state || state.invalid) return;
        state.invalid = true;
        for (const map of [state.libraries, state.actions, state.handlers])
            for (const item of map.values()) {
                const itemStateValue = items.get(item);
                if (itemStateValue) { itemStateValue.unregistered = true; itemStateValue.plugIn = null; }
            }
    },
    item(kind, plugIn, identifier) {
        const state = plugInState(plugIn);
        const map = kind === 'Action' ? state.actions : kind === 'Handler' ? state.handlers : state.libraries;
        return map.get(identifier) || null;
    },
    perform(action, args) {
        const perform = itemState(action, 'PlugIn.Action').perform;
        if (!perform) throw new Error('Action has no `perform` function.');
        perform.apply(action, args);
    },
    validate(action, args) {
        const validate = itemState(action, 'PlugIn.Action').validate;
        return validate ? !!validate.apply(action, args) : true;
    },
    willAttach(handler, object) {
        const willAttach = itemState(handler, 'PlugIn.Handler').willAttach;
        return willAttach ? plainState(willAttach.call(handler, object)) : {};
    },
    invoke(handler, args, state) {
        const invoke = itemState(handler, 'PlugIn.Handler').invoke;
        if (!invoke) throw new Error('Handler has no `invoke` function.');
        const object = stateObject(state);
        invoke.apply(handler, args.concat([object]));
        return plainState(object);
    },
    willDetach(handler, object, state) {
        const willDetach = itemState(handler, 'PlugIn.Handler').willDetach;
        if (!willDetach) throw new TypeError('The property "willDetach" of PlugIn.Handler is not a function');
        willDetach.call(handler, object, stateObject(state));
    }
};
})()
)JS";

} // namespace zk::Ravlet
