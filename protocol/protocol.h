/*
 * Holds the constants that both ends of a conversation compile in, so that a message written by
 * one program is understood by another. The codec adds and finds fields by these names, and a
 * lookup under a changed name fails like a missing field. The codes say what kind of message it
 * is, the signatures whom it concerns, and the error texts travel as they stand to the client.
 * Changing a value therefore affects every program that exchanges it, not just the one being
 * rebuilt.
 */
#pragma once
// The vocabulary shared by cogitron, clavito, scribio and cogitron-cli: message codes, field
// names, fixed texts and signatures. The store's attributes and directory are store/schema.h.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/type_codes.h"

namespace protocol {

using platform::FourCC;

// ---- Signatures -------------------------------------------------------------------------
inline constexpr const char* COGITRON_SIG = "application/x-vnd.Halvane_Cogitron";
// The codec writes this signature as owner of each request it encodes for the trainer's networks.
inline constexpr const char* CLAVITO_SIG = "application/x-vnd.Halvane_Clavito";
inline constexpr const char* SCRIBIO_SIG = "application/x-vnd.Be-Scribio";
// Like the other three signatures, it is paired with its executable in kPrograms (programs.h).
inline constexpr const char* COGITRON_CLI_SIG = "application/x-vnd.Halvane_CogitronCli";

// ---- Messages between the programs ------------------------------------------------------
inline constexpr uint32_t MSG_LEARN = FourCC("less");        // learning request
// PeekClient looks for a receiver only in messages with this code.
inline constexpr uint32_t MSG_THINK = FourCC("thin");        // thinking request
// IsAcknowledged goes by the "GetIt" field and does not test this code.
inline constexpr uint32_t MSG_ACK = FourCC("rslt");          // synchronous acknowledgement
inline constexpr uint32_t MSG_LEARN_OK = FourCC("leok");     // network learned and stored
inline constexpr uint32_t MSG_THINK_OK = FourCC("thok");     // thinking result
inline constexpr uint32_t MSG_ERROR = FourCC("boko");        // a job failed

// Request fields.
inline constexpr const char* FIELD_SIGNATURE_APP = "signature_app";
// Optional: without it the answer to a thinking request goes to the owner.
inline constexpr const char* FIELD_SIGNATURE_APP_CLIENT = "signature_app_client";
inline constexpr const char* FIELD_LEARNING_RATE = "learning_rate";
inline constexpr const char* FIELD_MOMENTUM_TERM = "momentum_term";
inline constexpr const char* FIELD_TOLERANCE = "tolerance";
// One int32 item per layer, input layer first: layers of 144, 20 and 1 neurons are three items.
inline constexpr const char* FIELD_NEURONS_IN_LAYER = "neurons_in_layer";
// Used by learning and thinking requests alike, with one item per vector. The reply fields below
// hold one item per number instead.
inline constexpr const char* FIELD_INPUT_VALUES = "input_values";
inline constexpr const char* FIELD_OUTPUT_VALUES = "output_values";
// A missing or mistyped value is read as 0.
inline constexpr const char* FIELD_GENERATION = "generation";

// Reply fields.
inline constexpr const char* FIELD_GET_IT = "GetIt";
inline constexpr const char* FIELD_LEARNING_RESULT = "LearningResult";
inline constexpr const char* FIELD_YOU_SEND = "YouSend";
// Flat list over all vectors: output j of vector k is item k x Output_Neurons + j.
inline constexpr const char* FIELD_I_THINK = "IThink";
// The number of vectors answered, which the client compares with the number it sent.
inline constexpr const char* FIELD_NUMBER_SCHEME = "Number_Scheme";
inline constexpr const char* FIELD_INPUT_NEURONS = "Input_Neurons";
inline constexpr const char* FIELD_OUTPUT_NEURONS = "Output_Neurons";
inline constexpr const char* FIELD_COGITRN_ERR = "CogitrnErr";

// Fixed texts.
inline constexpr const char* TEXT_GET_IT = "Your request is in loop";
// Also what LearnedText returns when the reply has no text.
inline constexpr const char* TEXT_LEARNING_OK = "OK";

// Error texts carried in 'boko' "CogitrnErr".
inline constexpr const char* ERR_LEARNING_RATE = "learning_rate not found";
inline constexpr const char* ERR_MOMENTUM_TERM = "momentum_term not found";
inline constexpr const char* ERR_TOLERANCE = "Tolerance not found";
inline constexpr const char* ERR_LAYERS = "Can't evaluate number of layers";
inline constexpr const char* ERR_INPUT_VALUES = "input_values not found";
inline constexpr const char* ERR_OUTPUT_VALUES = "output_values not found";
// Sent when the item counts differ, such as 3 input vectors and 2 output vectors, whatever the
// items hold.
inline constexpr const char* ERR_PATTERN_COUNTS =
    "number of input pattern not equal to number of output pattern";
inline constexpr const char* ERR_SET_VOLUME = "SetVolume not allowed";
inline constexpr const char* ERR_QUERY_SET_VOLUME = "Problem In Query (SetVolume not allowed)";
inline constexpr const char* ERR_FETCH_QUERY = "Problem In FetchQuery";
inline constexpr const char* ERR_ENTRY_NOT_FOUND = "Entry of NetworkFile Not Found";
inline constexpr const char* ERR_PATH_NOT_FOUND = "Path of NetworkFile Not Found";
inline constexpr const char* ERR_CANT_LOCATE = "I can't locate the NetworkFile";
inline constexpr const char* ERR_NETWORK_FILE_NOT_FOUND = "NetworkFile Not Found";
// Also sent when the field exists but is not of doubles, because the decoder leaves the list empty
// in both cases.
inline constexpr const char* ERR_THINK_INPUT_VALUES = "input_values BMessage not found";
// Texts of this implementation for requests the engine cannot serve.
inline constexpr const char* ERR_NOT_CONVERGED =
    "Learning did not converge: launch the learning again, or clear the words and type them again";
inline constexpr const char* ERR_NETWORK_FILE_UNREADABLE = "NetworkFile could not be read";
inline constexpr const char* ERR_TOO_FEW_LAYERS = "neurons_in_layer must hold at least two layers";
inline constexpr const char* ERR_LAYER_SIZE = "Every layer of neurons_in_layer needs at least one neuron";
// The number is spelled out in the text, so it does not follow a change of the limit it states.
inline constexpr const char* ERR_TOO_MANY_PATTERNS = "Too many patterns: at most 3500 are learned at once";
// Reported only after the caller's check has accepted the request's shape.
inline constexpr const char* ERR_VECTOR_TYPE =
    "input_values and output_values must hold vectors of doubles";
// For example 5 doubles for a layer of 6 neurons; a longer vector is cut to the layer and not
// refused.
inline constexpr const char* ERR_VECTOR_TOO_SHORT =
    "A vector of input_values or output_values is shorter than its layer";
inline constexpr const char* ERR_NETWORK_TOO_LARGE = "The network of neurons_in_layer is too large to build";
inline constexpr const char* ERR_NETWORK_NOT_WRITTEN = "NetworkFile could not be written";
inline constexpr const char* ERR_NETWORK_NOT_STORED =
    "The network was learned but not stored: the store could not be updated";
inline constexpr const char* ERR_TRAINING_REFUSED = "The network could not be trained on these patterns";
// The server's bounds (server/job_bounds.h).
inline constexpr const char* ERR_SERVER_BUSY =
    "The server holds too many requests: send the request again later";
inline constexpr const char* ERR_BUS_REFUSED =
    "The bus did not carry the server's question about the request: send it again later";
inline constexpr const char* ERR_ANSWER_TOO_BIG =
    "The answer would be too big to send: send fewer input vectors at once";
// The thinking counterpart of ERR_VECTOR_TOO_SHORT, measured against the width of the stored
// network, since a thinking request names no layers.
inline constexpr const char* ERR_THINK_VECTOR_TOO_SHORT =
    "A vector of input_values is shorter than the network's input layer";

}  // namespace protocol
